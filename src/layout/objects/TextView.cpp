#include "layout/objects/TextView.h"

TextView::TextView(IView* owner, Quarn::OVWindowModel* window,
                   ITextReferenceIGraphicsProvider* graphicsProvider, bool makeOwnText)
    : mGraphicsProvider(graphicsProvider), mOwnerView(owner ? owner->ID() : kNullViewID), mWindow(window),
      mFlags(makeOwnText ? kMakeOwnTextFlag : 0) {}
