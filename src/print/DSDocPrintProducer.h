#pragma once

#include <cstdint>

class DSDocPageArranger;
class IGraphics;
class LayoutObjectViewFactory;

/// What a print job gives the pagination and the printed views.
class DSDocPrintProducer {
public:
    virtual ~DSDocPrintProducer() = default;
    virtual DSDocPageArranger* CreatePageArranger() = 0;
    virtual void DisposePageArranger(DSDocPageArranger* arranger) = 0;
    virtual LayoutObjectViewFactory* CreateLayoutObjectViewFactory() = 0;
    virtual void DisposeLayoutObjectViewFactory(LayoutObjectViewFactory* factory) = 0;
    /// The shared reference graphics, made at the first acquisition and gone
    /// with the last release.
    virtual IGraphics* AcquireGraphics() = 0;
    virtual void ReleaseGraphics() = 0;
    /// 1 records being browsed, 2 the current record, 3 to 6 a blank record.
    virtual int16_t GetPrintType() = 0;
    virtual int16_t GetPageNumberOffset() = 0;
    /// Seconds since the epoch when the job began.
    virtual void GetPrintTime(int64_t& time) = 0;
};
