#pragma once

#include "layout/objects/IPlatformControlViewFactory.h"

/// The program's maker of the controls of layout-object views; exactly one
/// exists, made on first use.
class OVControlViewFactory : public IPlatformControlViewFactory {
public:
    TextView* CreateTextView(DSDocWindow* window, IView* owner) override;
    /// Editing needs nothing the shown text does not: the same view.
    TextView* CreateEditableTextView(DSDocWindow* window, IView* owner) override;
    CVScrollableContent* CreateScrollableContent(IView* content, IScrollViewDelegate* delegate,
                                                 void* reserved) override;
    IView* CreateReservedView() override { return nullptr; }
};

/// The process's one control view factory.
OVControlViewFactory& GetSharedControlViewFactory();
