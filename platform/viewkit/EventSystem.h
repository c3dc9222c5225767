#pragma once

#include "basekit/Coord.h"
#include "viewkit/Forward.h"

#include <cstdint>

/// Turns a window host's input into view events. Positions are in the
/// top-level view's coordinates and go to the view under them, or to the
/// view that took the mouse: a press makes its view the pressed view, which
/// gets the drags and the release whatever lies under the mouse.
class EventSystem {
public:
    static bool SystemEventRelativeToView_MouseDown(IView* root, Quarn::CoordPoint point, int button,
                                                    double time, int32_t clickCount, bool flag,
                                                    uint64_t modifiers = 0);
    static bool SystemEventRelativeToView_MouseUp(IView* root, Quarn::CoordPoint point, int button,
                                                  double time, int32_t clickCount, uint64_t modifiers = 0);
    /// A move with a button down is a drag of the pressed view.
    static bool SystemEventRelativeToView_MouseMove(IView* root, Quarn::CoordPoint point, double time,
                                                    bool noButtonDown, uint64_t modifiers = 0);
    static bool SystemEventRelativeToView_MouseEnter(IView* root, Quarn::CoordPoint point,
                                                     uint64_t modifiers = 0);
    /// Goes to the view the mouse was last over.
    static bool SystemEventRelativeToView_MouseLeave(IView* root);
    /// `vector` is (dx, dy, dz) of the wheel; the two integers are kept for callers.
    static bool SystemEventRelativeToView_ScrollWheel(IView* root, Quarn::CoordPoint point, double time,
                                                      const double (&vector)[3], int32_t a, int32_t b,
                                                      uint64_t modifiers = 0);
    /// Key events go to the view holding the keyboard capture when it lies in the
    /// root's tree, else to the root (after the hooks). The platform's event object, when one is given, is
    /// the event system's: its deleter runs once the dispatch is over. The two
    /// texts are the UTF-8 text of the key as the platform read it and as typed.
    using PlatformEventDeleter = void (*)(void*);
    /// A gesture over `point`: kind, phase and translation as ViewEvent keeps them.
    static bool SystemEventRelativeToView_Gesture(IView* root, Quarn::CoordPoint point, double time,
                                                  int32_t gestureKind, int32_t gestureState,
                                                  Quarn::CoordPoint translation, uint64_t modifiers = 0);
    static bool SystemEventRelativeToView_KeyDown(IView* root, double time, uint64_t modifiers,
                                                  void* platformEvent, PlatformEventDeleter deleter,
                                                  const char* text, const char* typedText, uint32_t virtualKey);
    static bool SystemEventRelativeToView_KeyUp(IView* root, double time, uint64_t modifiers, const char* text,
                                                const char* typedText, uint32_t virtualKey);
    static bool SystemEventRelativeToView_KeyModifiersChanged(IView* root, double time, uint64_t modifiers);
    /// Typed text for the view that edits text; `fromKey` says a key typed it
    /// (not an input method's composition).
    static void SystemEventRelativeToView_TextInsertion(IView* root, const char* text, uint32_t virtualKey,
                                                        bool fromKey, void* platformEvent,
                                                        PlatformEventDeleter deleter, bool composing,
                                                        int32_t replaceStart, int32_t replaceEnd);
    /// An input method's composition in progress, for the view that edits
    /// text; an empty text takes the composition out of the text.
    static void SystemEventRelativeToView_SetMarkedText(IView* root, double time,
                                                        const TextComposition& composition);
    static void SystemEventRelativeToView_KeyboardFocusLost(IView* root);
    static void SystemEventRelativeToView_KeyboardFocusRestored(IView* root);

    /// The cursor kind for the mouse over `point`: the first view from the one
    /// under it (or the mouse capture) up that names one, else the arrow (0).
    static int32_t GetCursorKindAt(IView* root, Quarn::CoordPoint point);

    /// The view that took the last press and has not had its release; null.
    static IView* GetPressedView();
};
