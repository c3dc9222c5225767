/*
 * Makes text views and scrollable wrappers for layout-object views, each released to the
 * autorelease pool before it is returned, and hands out one shared factory.
 */
#include "layout/objects/OVControlViewFactory.h"

#include "layout/window/DSDocWindow.h"
#include "layout/objects/TextView.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/Viewkit.h"

TextView* OVControlViewFactory::CreateTextView(DSDocWindow* window, IView* owner) {
    // The owner supplies the text; the view keeps none of its own.
    auto* view = new TextView(owner, window, window, false);
    // The creator's reference goes to the pool, so a caller that wants to keep the view must
    // attach it or retain it in time.
    Viewkit::AutoReleaseView(view);
    return view;
}

TextView* OVControlViewFactory::CreateEditableTextView(DSDocWindow* window, IView* owner) {
    return CreateTextView(window, owner);
}

CVScrollableContent* OVControlViewFactory::CreateScrollableContent(IView* content,
                                                                   IScrollViewDelegate* delegate, void*) {
    auto* scrollable = new CVScrollableContent;
    scrollable->Init(content, delegate, true);
    Viewkit::AutoReleaseView(scrollable);
    return scrollable;
}

OVControlViewFactory& GetSharedControlViewFactory() {
    static OVControlViewFactory factory;
    return factory;
}
