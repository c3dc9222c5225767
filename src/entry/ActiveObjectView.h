#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "ovengine/OVStyle.h"
#include "viewkit/CVComposite.h"

#include <cstdint>

class LayoutObjectView;
class OVDocWindow;
class ProActiveObjectHandler;
struct TextComposition;
struct TextInput;
namespace Quarn {
class KTAbstractKey;
}

/// What the text view of the active object asks of its host while text is
/// typed or composed: the host answers for the window.
class IActiveTextViewDelegate {
public:
    virtual ~IActiveTextViewDelegate() = default;

    virtual bool IsTextFieldActive() const = 0;
    virtual void BeginComposition() = 0;
    virtual bool EndComposition() = 0;
    virtual void PlaceCompositionWindow() = 0;
    virtual void UpdateCompositionPosition(int32_t value) = 0;
    virtual int32_t GetActiveObjectKind() const = 0;
    virtual int32_t GetText(Quarn::unistring& text, int32_t start, int32_t end) const = 0;
    virtual bool HasMarkedText() const = 0;
    virtual void GetMarkedTextRange(int32_t& start, int32_t& end) const = 0;
    virtual void GetSelection(int32_t& start, int32_t& end) const = 0;
    virtual void GetTextBounds(Quarn::CoordRect& bounds) const = 0;
    virtual int32_t CharacterIndexAtPoint(Quarn::CoordPoint point) const = 0;
    virtual void InsertText(const TextInput& input) = 0;
    virtual void UpdateComposition(const TextComposition& composition) = 0;
    virtual void UnmarkText(int32_t value) = 0;
    virtual bool HandleTextInputKey(const ViewEvent& key) = 0;
    virtual bool UsesInlineInput() const = 0;
};

/// The view that hosts the active object's views inside the layout view.
/// Field entry's own work fills it; here it keeps its place and its delegate.
class ActiveObjectView : public CVComposite {
public:
    ActiveObjectView(OVDocWindow& window, ProActiveObjectHandler& handler)
        : mWindow(window), mHandler(handler) {}

    /// Lies in the layout view from now on, in front of its other children.
    void AttachTo(IView* layoutView, IActiveTextViewDelegate* delegate);
    void Detach();
    void SetTextDelegate(IActiveTextViewDelegate* delegate) { mDelegate = delegate; }
    IActiveTextViewDelegate* GetTextDelegate() const { return mDelegate; }

    OVDocWindow& GetWindow() const { return mWindow; }
    ProActiveObjectHandler& GetHandler() const { return mHandler; }

    /// Makes the view's object the window's active object, at the view's
    /// repetition and in its portal row; the event (none from code) is the
    /// click that asked for it. Field editing's own steps come with its views.
    Quarn::DBError GotoObject(LayoutObjectView& view, const ViewEvent* event);
    /// The same, in a portal row given by its key (the null key outside
    /// portals) and from the object's drawn state.
    Quarn::DBError GotoObjectWithOptions(LayoutObjectView& view, const ViewEvent* event,
                                         const Quarn::KTAbstractKey& portalRowKey,
                                         Quarn::OVStyle::State state);

private:
    OVDocWindow& mWindow;
    ProActiveObjectHandler& mHandler;
    IActiveTextViewDelegate* mDelegate{nullptr};
};
