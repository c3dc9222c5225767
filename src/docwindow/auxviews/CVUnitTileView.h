#pragma once

#include "layout/render/ILayoutViewEventTarget.h"
#include "platkit/XText.h"
#include "viewkit/BaseView.h"
#include "viewkit/IAutomationElement.h"
#include "viewkit/IAutomationPatterns.h"

#include <cstdint>
#include <string>

class TextView;
class UnitTileViewController;
namespace Quarn {
class OVWindowModel;
}

/// The square in the corner between the rulers: it names the rulers' unit, a
/// left click switches to the next unit and a right click opens the rulers'
/// units menu. A press shades it while the pointer stays over it.
class CVUnitTileView : public CVBasic,
                       public ILayoutViewEventTarget,
                       public IAutomationElement,
                       public IAutomationInvokePattern {
public:
    /// The tile's units: 0 inches, 1 points, 2 centimetres.
    enum Unit : int32_t { kInches = 0, kPoints = 1, kCentimeters = 2 };
    static constexpr int32_t kStringsGroup = 129;

    explicit CVUnitTileView(Quarn::OVWindowModel& window);
    ~CVUnitTileView() override;

    /// Makes the label, which shows the unit's name in `style`, centred.
    void Init(const XCharStyle& style);
    void SetController(UnitTileViewController* controller) { mController = controller; }
    void SetRulerUnit(int32_t unit);
    int32_t GetRulerUnit() const { return mUnit; }
    /// The unit's short name (in, cm, pt).
    static Quarn::unistring UnitName(int32_t unit);
    const Quarn::unistring& GetLabel() const { return mLabel; }
    bool IsPressed() const { return mPressed; }

    void SetFrame(const Quarn::CoordRect& frame) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    IView* HitTest(Quarn::CoordPoint point) override;
    /// The tile stays in the corner whichever way the document scrolls.
    int32_t GetFloatingViewOption() const override { return 3; }

    static constexpr int32_t kButtonViewType = 2;
    int32_t Automation_GetViewType() const override { return kButtonViewType; }
    bool Automation_IsIgnored() const override { return !IsVisible(); }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const override;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const override { return "Unit Tile View"; }
    /// Switches to the next unit as a click would and tells the assistive client.
    bool Automation_Invoke() override;

private:
    void SetPressed(bool pressed);

    Quarn::OVWindowModel& mWindow;
    UnitTileViewController* mController{nullptr};
    TextView* mLabelView{nullptr};
    Quarn::unistring mLabel;
    int32_t mUnit{kInches};
    bool mPressed{false};
    bool mTracking{false};
};
