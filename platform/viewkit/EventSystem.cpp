/*
 * Turns a window's input into view events and keeps the state that outlives one event: the pressed
 * view, the press point, the hovered view and whether a button is down. This state is shared by
 * all roots, and views are held in it by id, so one that dies between two events is simply not
 * found. A press chooses the view that gets the following drags and the release, unless a view has
 * captured the mouse. Key events go to the keyboard capture or the root, and typed text goes to
 * the root.
 */
#include "viewkit/EventSystem.h"

#include "viewkit/DragSystem.h"
#include "viewkit/ITopLevelViewBackEnd.h"
#include "viewkit/IView.h"
#include "viewkit/TextInput.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <utility>

using Quarn::CoordPoint;

namespace {

ViewID sPressedView = IView::kNullViewID;
ViewID sHoveredView = IView::kNullViewID;
// In the coordinates of the root that got the press; drags and the release carry it as their start
// location.
CoordPoint sPressPoint;
/// Between a button-down and its button-up, whoever took the press.
bool sButtonDown = false;

ViewEvent MakeEvent(ViewEvent::Kind kind, CoordPoint point, double time, uint64_t modifiers) {
    ViewEvent event;
    event.kind = kind;
    event.location = point;
    event.time = time;
    event.modifiers = modifiers;
    return event;
}

// Sends the event to the pressed view, else as any mouse event.
bool Route(IView* root, const ViewEvent& event) {
    IView* pressed = IView::ViewByIDIfExists(sPressedView);
    // A mouse capture outranks the pressed view, and when the pressed view has died the event is
    // dispatched from the root like any other.
    if (!pressed || IView::GetMouseCaptureView()) return Viewkit::DispatchMouseEvent(root, event);
    ViewEvent local = event;
    // This dispatch goes straight to the pressed view, so both points must first be turned from
    // the root's coordinates into that view's own.
    local.location = root->ConvertPointToView(event.location, pressed);
    local.startLocation = root->ConvertPointToView(event.startLocation, pressed);
    return Viewkit::DispatchEvent(pressed, local);
}

// What the window still has to do goes first, so that the event meets the
// views as the user sees them.
void PrepareForDispatch(IView* root) {
    if (auto* backEnd = dynamic_cast<ITopLevelViewBackEnd*>(root->GetTopLevelView()))
        backEnd->DoPreEventDispatchBehavior();
}

IView* HitOrCapture(IView* root, CoordPoint point) {
    // With a capture the point does not matter, even when it lies outside the capturing view.
    if (IView* capture = IView::GetMouseCaptureView()) return capture;
    return root->HitTest(point);
}

} // namespace

bool EventSystem::SystemEventRelativeToView_MouseDown(IView* root, CoordPoint point, int button, double time,
                                                      int32_t clickCount, bool, uint64_t modifiers) {
    if (!root) return false;
    PrepareForDispatch(root);
    ViewEvent event = MakeEvent(ViewEvent::Kind::MouseDown, point, time, modifiers);
    event.button = uint8_t(button);
    event.clickCount = clickCount;
    event.startLocation = point;
    IView* target = HitOrCapture(root, point);
    // Recorded before the dispatch, so a handler that asks for the pressed view or the button
    // state gets the new answer. A press over no view clears the pressed view, and the moves after
    // it are then plain moves.
    sPressedView = target ? target->ID() : IView::kNullViewID;
    sPressPoint = point;
    sButtonDown = true;
    return Viewkit::DispatchMouseEvent(root, event);
}

bool EventSystem::SystemEventRelativeToView_MouseUp(IView* root, CoordPoint point, int button, double time,
                                                    int32_t clickCount, uint64_t modifiers) {
    if (!root) return false;
    PrepareForDispatch(root);
    ViewEvent event = MakeEvent(ViewEvent::Kind::MouseUp, point, time, modifiers);
    event.button = uint8_t(button);
    event.clickCount = clickCount;
    event.startLocation = sPressPoint;
    // Lowered before the dispatch, so handlers of the release find no button down, while the
    // pressed view stays known until they have returned.
    sButtonDown = false;
    const bool handled = Route(root, event);
    sPressedView = IView::kNullViewID;
    return handled;
}

bool EventSystem::SystemEventRelativeToView_MouseMove(IView* root, CoordPoint point, double time,
                                                      bool noButtonDown, uint64_t modifiers) {
    if (!root) return false;
    PrepareForDispatch(root);
    // A held button alone makes no drag: when the press hit nothing, or its view has since died,
    // the event goes out as a plain move that starts at its own point.
    const bool dragging = !noButtonDown && IView::Exists(sPressedView);
    ViewEvent event =
        MakeEvent(dragging ? ViewEvent::Kind::MouseDrag : ViewEvent::Kind::MouseMove, point, time, modifiers);
    event.startLocation = dragging ? sPressPoint : point;
    // A drag leaves the hovered view as it was, so a leave that follows goes to the view recorded
    // before the drag, unless an enter has replaced it.
    if (!dragging) {
        IView* hovered = HitOrCapture(root, point);
        sHoveredView = hovered ? hovered->ID() : IView::kNullViewID;
    }
    return dragging ? Route(root, event) : Viewkit::DispatchMouseEvent(root, event);
}

bool EventSystem::SystemEventRelativeToView_MouseEnter(IView* root, CoordPoint point, uint64_t modifiers) {
    if (!root) return false;
    PrepareForDispatch(root);
    IView* hovered = HitOrCapture(root, point);
    sHoveredView = hovered ? hovered->ID() : IView::kNullViewID;
    // The host gives no time for an enter, so the event carries 0.
    return Viewkit::DispatchMouseEvent(root, MakeEvent(ViewEvent::Kind::MouseEnter, point, 0, modifiers));
}

bool EventSystem::SystemEventRelativeToView_MouseLeave(IView* root) {
    // The hovered view is forgotten before the dispatch, and even when the root is null; a second
    // leave with no move or enter in between finds none and answers false.
    IView* hovered = IView::ViewByIDIfExists(std::exchange(sHoveredView, IView::kNullViewID));
    if (!root || !hovered) return false;
    return Viewkit::DispatchEvent(hovered, MakeEvent(ViewEvent::Kind::MouseLeave, {}, 0, 0));
}

bool EventSystem::SystemEventRelativeToView_ScrollWheel(IView* root, CoordPoint point, double time,
                                                        const double (&vector)[3], int32_t, int32_t,
                                                        uint64_t modifiers) {
    if (!root) return false;
    PrepareForDispatch(root);
    ViewEvent event = MakeEvent(ViewEvent::Kind::ScrollWheel, point, time, modifiers);
    // Only the first two components reach the event; the third is dropped.
    event.wheelDelta = {vector[0], vector[1]};
    return Viewkit::DispatchMouseEvent(root, event);
}

bool EventSystem::SystemEventRelativeToView_Gesture(IView* root, CoordPoint point, double time,
                                                    int32_t gestureKind, int32_t gestureState,
                                                    CoordPoint translation, uint64_t modifiers) {
    if (!root) return false;
    PrepareForDispatch(root);
    ViewEvent event = MakeEvent(ViewEvent::Kind::Gesture, point, time, modifiers);
    event.gestureKind = gestureKind;
    event.gestureState = gestureState;
    event.translation = translation;
    return Viewkit::DispatchMouseEvent(root, event);
}

int32_t EventSystem::GetCursorKindAt(IView* root, CoordPoint point) {
    if (!root) return 0;
    for (const IView* view = HitOrCapture(root, point); view; view = view->GetParent()) {
        // A negative kind means that the view names no cursor and its parent is asked: a view
        // answering -1 inside one answering 3 gives 3.
        const int32_t kind = view->GetDefaultCursor();
        if (kind >= 0) return kind;
    }
    return 0;
}

namespace {

// Hands the platform's event to its deleter however the dispatch ends.
struct PlatformEventOwner {
    void* event;
    EventSystem::PlatformEventDeleter deleter;
    ~PlatformEventOwner() {
        // Without a deleter the event is left alone.
        if (event && deleter) deleter(event);
    }
};

char16_t FirstUnit(const char* text) {
    if (!text || !*text) return 0;
    // Only the first unit of the converted text is kept; null or empty text gives 0.
    const Quarn::unistring wide = Quarn::unistring::FromUTF8(text);
    return wide.empty() ? 0 : wide[0];
}

bool DispatchKey(IView* root, ViewEvent::Kind kind, double time, uint64_t modifiers, const void* platformEvent,
                 const char* text, uint32_t virtualKey) {
    if (!root) return false;
    PrepareForDispatch(root);
    ViewEvent event = MakeEvent(kind, {}, time, modifiers);
    event.virtualKey = virtualKey;
    event.character = FirstUnit(text);
    event.platformEvent = platformEvent;
    IView* target = root;
    // The capture may belong to another window's tree. The root need not be the top of its own
    // tree, so both are climbed to their tops and compared; when these differ, the key goes to the
    // root.
    if (IView* capture = IView::GetKeyboardCapture()) {
        const IView* top = capture;
        while (top->GetParent()) top = top->GetParent();
        const IView* rootTop = root;
        while (rootTop->GetParent()) rootTop = rootTop->GetParent();
        if (top == rootTop) target = capture;
    }
    return Viewkit::DispatchEvent(target, event);
}

} // namespace

bool EventSystem::SystemEventRelativeToView_KeyDown(IView* root, double time, uint64_t modifiers,
                                                    void* platformEvent, PlatformEventDeleter deleter,
                                                    const char* text, const char*, uint32_t virtualKey) {
    // Declared ahead of the dispatch so that the deleter runs after the handlers, which can reach
    // the platform's event through the view event. It also runs when the root is null.
    const PlatformEventOwner owner{platformEvent, deleter};
    return DispatchKey(root, ViewEvent::Kind::KeyDown, time, modifiers, platformEvent, text, virtualKey);
}

bool EventSystem::SystemEventRelativeToView_KeyUp(IView* root, double time, uint64_t modifiers, const char* text,
                                                  const char*, uint32_t virtualKey) {
    return DispatchKey(root, ViewEvent::Kind::KeyUp, time, modifiers, nullptr, text, virtualKey);
}

bool EventSystem::SystemEventRelativeToView_KeyModifiersChanged(IView* root, double time, uint64_t modifiers) {
    // No key text or code comes with this change, so the event's character and virtual key are
    // both 0.
    return DispatchKey(root, ViewEvent::Kind::ModifiersChanged, time, modifiers, nullptr, nullptr, 0);
}

void EventSystem::SystemEventRelativeToView_TextInsertion(IView* root, const char* text, uint32_t, bool,
                                                          void* platformEvent, PlatformEventDeleter deleter,
                                                          bool composing, int32_t, int32_t) {
    // Made before the early return, so the platform's event is released even when there is no root
    // or no text to insert.
    const PlatformEventOwner owner{platformEvent, deleter};
    if (!root || !text || !*text) return;
    PrepareForDispatch(root);
    // Unlike a key event, text is handed to the root even while a view holds the keyboard capture.
    root->OnTextInsertion(TextInput{Quarn::unistring::FromUTF8(text), composing});
}

void EventSystem::SystemEventRelativeToView_SetMarkedText(IView* root, double,
                                                          const TextComposition& composition) {
    if (!root) return;
    PrepareForDispatch(root);
    // An empty composition is passed on too, unlike empty typed text, since it is what removes the
    // marked text.
    root->OnSetMarkedText(composition);
}

void EventSystem::SystemEventRelativeToView_KeyboardFocusLost(IView* root) {
    if (root) root->OnKeyboardFocusLost();
}

void EventSystem::SystemEventRelativeToView_KeyboardFocusRestored(IView* root) {
    if (root) root->OnKeyboardFocusRestored();
}

IView* EventSystem::GetPressedView() {
    // Also null when the view died while the button was held.
    return IView::ViewByIDIfExists(sPressedView);
}

bool IView::AnyMouseButtonDown() {
    // Does not depend on the pressed view: it is true as well after a press that hit nothing or
    // whose view has gone.
    return sButtonDown;
}

void IView::CleanupEventSystem() {
    // With the press and the capture dropped, the next mouse event is dispatched by position
    // again. The hovered view is kept, so a later leave can still reach it.
    sPressedView = kNullViewID;
    sButtonDown = false;
    if (IView* capture = GetMouseCaptureView()) capture->ReleaseMouseCapture();
}

void DragSystem::SetCurrentDropTarget(IView* view) {
    // A null view clears the target.
    sCurrentDropTarget = view ? view->ID() : IView::kNullViewID;
}

IView* DragSystem::GetCurrentDropTarget() {
    return IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(sCurrentDropTarget);
}
