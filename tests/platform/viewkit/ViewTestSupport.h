#pragma once

#include "testing/Testing.h"
#include "viewkit/CVComposite.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

/// Every view test starts and ends with a clean clock and an empty autorelease pool.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override { Testing::ResetAll(); }
    void TearDown() override {
        Viewkit::ForceFlushAutoReleasedViews();
        Testing::ResetAll();
    }
};

// Each view made by this helper is auto-released once, as the program does.
template <typename T = CVComposite> T* MakeView(Quarn::CoordRect frame, IView* parent = nullptr) {
    T* view = new T;
    Viewkit::AutoReleaseView(view);
    view->SetFrame(frame);
    if (parent) parent->AddChild(view);
    return view;
}
