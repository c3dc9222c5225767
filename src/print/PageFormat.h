#pragma once

#include <cstdint>

namespace Quarn {

class SwapIStream;
class SwapOStream;

/// What every page format shares: whether it changed since it was read or saved.
class PageFormatCommon {
public:
    bool IsModified() const { return mModified; }
    void SetModified(bool modified) { mModified = modified; }

private:
    bool mModified{false};
};

} // namespace Quarn

/// The page a file prints on: paper, orientation, scale and margins, in points.
///
/// Stored form, most significant byte first: a version byte (1), the paper's
/// width and height (double), the orientation (one byte), the scale in percent
/// (int32) and the four margins left, top, right, bottom (double).
class PageFormat : public Quarn::PageFormatCommon {
public:
    enum Orientation : uint8_t { kPortrait = 0, kLandscape = 1 };

    struct Margins {
        double left{36};
        double top{36};
        double right{36};
        double bottom{36};
        bool operator==(const Margins&) const = default;
    };

    /// US Letter, portrait, at full size.
    PageFormat() = default;
    /// Reads a stored format; a stream that does not hold a whole one of a known
    /// version leaves the defaults.
    explicit PageFormat(Quarn::SwapIStream& stream);

    void Write(Quarn::SwapOStream& stream) const;

    double GetPaperWidth() const { return mPaperWidth; }
    double GetPaperHeight() const { return mPaperHeight; }
    void SetPaperSize(double width, double height);
    Orientation GetOrientation() const { return mOrientation; }
    void SetOrientation(Orientation orientation);
    int32_t GetScale() const { return mScale; }
    void SetScale(int32_t percent);
    const Margins& GetMargins() const { return mMargins; }
    void SetMargins(const Margins& margins);

private:
    double mPaperWidth{612};
    double mPaperHeight{792};
    Orientation mOrientation{kPortrait};
    int32_t mScale{100};
    Margins mMargins;
};
