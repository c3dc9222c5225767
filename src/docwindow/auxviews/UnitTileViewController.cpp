#include "docwindow/auxviews/UnitTileViewController.h"

#include "ovengine/OVWindowModel.h"

void UnitTileViewController::UpdateUnits(bool) {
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
}
