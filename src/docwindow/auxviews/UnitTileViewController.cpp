/*
 * Keeps the tile in the rulers' corner showing the window's units, and changes them by stepping to
 * the next or through the vertical ruler's menu.
 */
#include "docwindow/auxviews/UnitTileViewController.h"

#include "dbcore/DBFontManager.h"
#include "docwindow/auxviews/CVUnitTileView.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVWindowModel.h"
#include "viewkit/Viewkit.h"

UnitTileViewController::UnitTileViewController(Quarn::OVWindowModel& window) : mWindow(window) {
    mTile = new CVUnitTileView(window);
    mTile->SetController(this);
    XCharStyle style;
    style.fontName = Quarn::DBFontManager::ChromeFont();
    style.size = kLabelSize;
    style.color = igColor::kBlack;
    mTile->Init(style);
    mTile->SetVisible(false);
}

// The tile's pointer back to this controller is cleared first, in case another reference keeps the
// tile alive longer; the controller's own reference goes last.
UnitTileViewController::~UnitTileViewController() {
    mTile->SetController(nullptr);
    mTile->RemoveFromParent();
    mTile->Release();
}

void UnitTileViewController::UpdateUnits(bool redraw) {
    // The window numbers centimetres 1 and points 2, the tile the other way round.
    switch (mWindow.GetRulerUnits()) {
    case Quarn::OVWindowModel::kInches:
        mUnit = kInches;
        break;
    case Quarn::OVWindowModel::kCentimeters:
        mUnit = kCentimeters;
        break;
    default:
        mUnit = kPoints;
        break;
    }
    mTile->SetRulerUnit(mUnit);
    if (redraw) mTile->NeedsDisplay(true);
}

void UnitTileViewController::CycleUnits() {
    auto* window = dynamic_cast<OVDocWindow*>(&mWindow);
    if (!window) return;
    const int32_t units = window->GetRulerUnits();
    // Steps from inches to centimetres to points and round again, 0, 1, 2, 0. A unit outside that
    // range is left as it is.
    if (units >= Quarn::OVWindowModel::kInches && units <= Quarn::OVWindowModel::kPoints)
        window->ChangeRulerUnits((units + 1) % 3);
    window->UpdateRulers();
}

void UnitTileViewController::ShowRulerMenu(Quarn::CoordPoint point) {
    auto* window = dynamic_cast<OVDocWindow*>(&mWindow);
    ScrollerViewController* scroller = window ? window->GetScrollerViewController() : nullptr;
    // The menu belongs to the vertical ruler, so without one nothing opens.
    if (RulerViewController* ruler = scroller ? scroller->GetVerticalRulerController() : nullptr)
        ruler->ShowUnitsMenu(point);
}

void UnitTileViewController::SetTileShown(bool shown) {
    mShown = shown;
    mTile->SetVisible(shown);
    // The units may have changed while the tile was hidden, so they are read again on showing.
    if (shown) UpdateUnits(true);
}
