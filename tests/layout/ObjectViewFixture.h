#pragma once

#include "DocWindowFixture.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/ProLayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "viewkit/Viewkit.h"

/// The bundled solution's window with its own views built (so that view
/// messages are not held for a rebuild), and a window-root layout view with a
/// render-proxy manager under which a test shows the object views it makes.
class ObjectViewFixture : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(window->GetLayout(), nullptr);
        BuildWindowViews();
        root = new LayoutView;
        root->SetIsWindowRoot(true);
        root->SetFrame({0, 0, 800, 800});
    }
    void TearDown() override {
        Viewkit::DeliverPostedMessages();
        if (root) root->Release();
        Viewkit::ForceFlushAutoReleasedViews();
        DocWindowFixture::TearDown();
    }
    void BuildWindowViews() {
        window->GetDocViewController()->SetNeedsUpdate(0);
        window->GetDocViewController()->UpdateIfNeeded();
    }

    LayoutView* root{nullptr};
    ProLayoutObjectRenderProxyManager manager;
};
