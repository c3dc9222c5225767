#pragma once

#include "basekit/unistring.h"
#include "ovengine/LayoutObject.h"

namespace Quarn {

/// A chart or a web viewer: an object whose content an outside component
/// draws. Which of them it is is its external type; its external flags say
/// how the component may be used (kInteractiveFlag: it takes the mouse and
/// the keyboard; kShowProgressFlag and kShowStatusFlag: a web viewer's
/// status bar shows the load's progress and its texts).
class ExternalLayoutObject : public LayoutObject {
public:
    ExternalLayoutObject() : LayoutObject(kExternalObject) {}

    static constexpr QuadChar kChartType{"CHRT"};
    static constexpr QuadChar kWebViewerType{"WBVW"};
    static constexpr uint32_t kInteractiveFlag = 0x1;
    static constexpr uint32_t kShowProgressFlag = 0x4;
    static constexpr uint32_t kShowStatusFlag = 0x8;

    QuadChar GetExternalType() const { return mExternalType; }
    void SetExternalType(QuadChar type) { mExternalType = type; }
    bool IsChart() const { return mExternalType == kChartType; }
    bool IsWebViewer() const { return mExternalType == kWebViewerType; }
    uint32_t GetExternalFlags() const { return mExternalFlags; }
    bool HasExternalFlag(uint32_t bits) const { return (mExternalFlags & bits) != 0; }
    void SetExternalFlag(uint32_t bits, bool on) {
        mExternalFlags = on ? (mExternalFlags | bits) : (mExternalFlags & ~bits);
    }

    /// What a chart shows: one point per value of its category calculation
    /// over the found set, the value being the number of records of that
    /// category (no value calculation) or the sum of the value calculation.
    struct Chart {
        enum Kind : uint8_t { kBar = 1, kLine = 2, kPie = 3 };
        uint8_t kind{kBar};
        unistring title;
        unistring categoryCalc;
        unistring valueCalc;
        bool operator==(const Chart&) const = default;
    };
    const Chart& GetChart() const { return mChart; }
    void SetChart(const Chart& chart) { mChart = chart; }
    /// A web viewer's address: the calculation evaluated for the record the
    /// viewer shows. It is stored where a chart keeps its category.
    const unistring& GetWebAddressCalc() const { return mWebAddressCalc; }
    void SetWebAddressCalc(const unistring& calc) { mWebAddressCalc = calc; }
    /// Whether the kind is one charts are drawn as.
    static bool IsKnownChartKind(uint8_t kind) { return kind >= Chart::kBar && kind <= Chart::kPie; }

protected:
    void WriteKindData(SwapOStream& out) const override;
    bool ReadKindData(SwapIStream& in, uint8_t version) override;

private:
    QuadChar mExternalType;
    uint32_t mExternalFlags{0};
    Chart mChart;
    unistring mWebAddressCalc;
};

} // namespace Quarn
