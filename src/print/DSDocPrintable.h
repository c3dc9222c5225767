#pragma once

#include "viewkit/Printing.h"

#include <memory>

namespace Quarn {
class DBRecordCursor;
class OVWindowModel;
} // namespace Quarn
class DSDocPrintProducer;
class IDocPreviewController;
class LayoutObjectViewFactory;
class PartViewCache;

/// What print operations ask for pages: counts them by arranging the
/// window's records and draws each from the entries the arrangement stored.
class DSDocPrintable : public IPrintable {
public:
    DSDocPrintable(Quarn::OVWindowModel& window, DSDocPrintProducer& producer, bool forPreview);
    ~DSDocPrintable() override;

    bool PrintPage(XViewPrintOperationCommon& operation, IGraphics& graphics, int32_t page,
                   const Quarn::CoordRect& pageRect, const XPrintTransform& transform) override;
    int32_t CountPages(const IPrintInfo* info, IGraphics* graphics, bool& ok) override;

    IDocPreviewController& GetController() const { return *mController; }

private:
    Quarn::OVWindowModel& mWindow;
    DSDocPrintProducer& mProducer;
    bool mForPreview;
    int32_t mPageCount{0};
    Quarn::DBRecordCursor* mCursor{nullptr};
    IDocPreviewController* mController{nullptr};
    LayoutObjectViewFactory* mFactory{nullptr};
    std::unique_ptr<PartViewCache> mPartViews;
};
