#pragma once

#include "basekit/unistring.h"
#include "layout/render/ILayoutViewEventTarget.h"
#include "platkit/XText.h"
#include "viewkit/BaseView.h"
#include "viewkit/IImage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ITextReferenceIGraphicsProvider;
class TextView;
namespace Quarn {
class OVWindowModel;
}

/// A light control of the window's own chrome that tells its owners when it
/// fires: every registered callback hears the control, in the order registered.
class CrudeActionControlView : public BaseBackedView, public ILayoutViewEventTarget {
public:
    using Callback = std::function<void(CrudeActionControlView& control)>;

    /// Puts the control back into its starting state.
    virtual void InitControl() {}
    /// InitControl, then the control takes the frame.
    virtual void InitControlWithFrame(Quarn::CoordPoint position, Quarn::CoordSize size);

    void AddCallback(Callback callback) { mCallbacks.push_back(std::move(callback)); }

protected:
    void InvokeCallbacks();

private:
    std::vector<Callback> mCallbacks;
};

/// A button that draws itself: a white face with a grey line along its top
/// and right, an image centred in it, or a label in a text view of its own.
/// A press of the left button shades it while the pointer stays over it and
/// fires it when the button comes up there; a fire-on-mouse-down button fires
/// at the press. A disabled button takes no click and is shaded grey.
class CrudePushButtonLikeView : public CrudeActionControlView {
public:
    CrudePushButtonLikeView(ITextReferenceIGraphicsProvider* textGraphicsProvider, int32_t value);
    ~CrudePushButtonLikeView() override;

    void Enable() { SetDisabled(false); }
    void Disable() { SetDisabled(true); }
    bool IsDisabled() const { return mDisabled; }
    bool IsPressed() const { return mPressed; }

    /// The image of that name from the resource module, in place of the one before.
    void SetImageNamed(const std::string& name);
    const IImage* GetImage() const { return mImage.get(); }
    void SetToolTipText(const Quarn::unistring& text) { mToolTip = text; }
    const Quarn::unistring& GetToolTipUnistring() const { return mToolTip; }
    /// Shows the text in the button's label view, made on first use for the window.
    void SetLabel(const Quarn::unistring& text, Quarn::OVWindowModel& window);
    const Quarn::unistring& GetLabel() const { return mLabel; }
    void SetLabelStyle(const XCharStyle& style);
    const XCharStyle& GetLabelStyle() const { return mLabelStyle; }
    /// Whether a disabled button is shaded grey.
    void SetDisabledShade(bool shade) { mDisabledShade = shade; }
    void SetFireOnMouseDown(bool fire) { mFireOnMouseDown = fire; }
    bool FiresOnMouseDown() const { return mFireOnMouseDown; }
    int32_t GetValue() const { return mValue; }

    virtual bool HitTestButton(Quarn::CoordPoint point) const;
    virtual void DrawButton(IGraphics& graphics);
    virtual void Fire();

    /// The label view takes no clicks: the whole button answers.
    IView* HitTest(Quarn::CoordPoint point) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    Quarn::unistring GetToolTipText(Quarn::CoordPoint) const override { return mToolTip; }
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    void SetFrame(const Quarn::CoordRect& frame) override;

    TextView* GetLabelView() const { return mLabelView; }

private:
    void SetDisabled(bool disabled);
    void Redraw();
    /// The label view's frame: the button less a line at its top and right.
    Quarn::CoordRect LabelFrame() const;
    void ShowLabel();

    ITextReferenceIGraphicsProvider* mTextGraphicsProvider;
    int32_t mValue;
    bool mMouseDown{false};
    bool mDisabled{false};
    bool mPressed{false};
    bool mFireOnMouseDown{false};
    bool mDisabledShade{true};
    Quarn::unistring mLabel;
    XCharStyle mLabelStyle;
    TextView* mLabelView{nullptr};
    IImage::Ptr mImage;
    Quarn::unistring mToolTip;
};
