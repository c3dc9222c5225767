#pragma once

#include "viewkit/BaseView.h"

class ITextReferenceIGraphicsProvider;
namespace Quarn {
class OVWindowModel;
}

/// The view through which a layout-object view shows its styled text. It
/// knows its owner (by id, so a closed owner is simply gone), its window and
/// the window's provider of the graphics that measure text.
class TextView : public BaseBackedView {
public:
    /// Flag: the view makes a text of its own instead of the owner's.
    static constexpr uint8_t kMakeOwnTextFlag = 0x40;

    TextView(IView* owner, Quarn::OVWindowModel* window, ITextReferenceIGraphicsProvider* graphicsProvider,
             bool makeOwnText);

    IView* GetOwnerView() const { return ViewByIDIfExists(mOwnerView); }
    Quarn::OVWindowModel* GetWindow() const { return mWindow; }
    ITextReferenceIGraphicsProvider* GetGraphicsProvider() const { return mGraphicsProvider; }
    bool MakesOwnText() const { return (mFlags & kMakeOwnTextFlag) != 0; }

private:
    ITextReferenceIGraphicsProvider* mGraphicsProvider{nullptr};
    ViewID mOwnerView{kNullViewID};
    Quarn::OVWindowModel* mWindow{nullptr};
    uint8_t mFlags{0};
};
