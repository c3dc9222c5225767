#pragma once

class CVScrollableContent;
class DSDocWindow;
class IScrollViewDelegate;
class IView;
class TextView;

/// What layout-object views ask of the platform for the controls they hold:
/// the text views that show and edit their text and the scrollable content
/// that scrolls a portal's or popover's inside. One instance serves a process.
class IPlatformControlViewFactory {
public:
    virtual ~IPlatformControlViewFactory() = default;

    /// A new text view for the owner view in the window (none outside a
    /// window), auto-released.
    virtual TextView* CreateTextView(DSDocWindow* window, IView* owner) = 0;
    virtual TextView* CreateEditableTextView(DSDocWindow* window, IView* owner) = 0;
    /// New scrollable content over the content view, auto-released.
    virtual CVScrollableContent* CreateScrollableContent(IView* content, IScrollViewDelegate* delegate,
                                                         void* reserved) = 0;
    /// No platform of ours has a further control to make: none.
    virtual IView* CreateReservedView() = 0;
};
