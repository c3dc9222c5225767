#pragma once

#include "basekit/Coord.h"
#include "basekit/QuadChar.h"
#include "basekit/unistring.h"

#include <cstdint>
#include <iosfwd>

namespace Quarn {

class SwapIStream;
class SwapOStream;

/// Which change of the common print values a platform's device data last
/// reflected. A fresh key is invalid; every change of the common values gives
/// the common key a new value.
class CommonPrintDataModKey {
public:
    static const QuadChar kTag;

    bool IsValid() const { return mValid; }
    uint32_t GetValue() const { return mValue; }
    bool operator==(const CommonPrintDataModKey&) const = default;
    void Invalidate() { mValid = false; }
    void SetValue(uint32_t value) {
        mValid = true;
        mValue = value;
    }
    void Bump();
    /// Written as a tagged chunk: the tag, the length 4, the value.
    void Write(SwapOStream& stream) const;
    /// Reads the chunk of `tag` from what follows the common part; false
    /// (and the key left as it was) when there is none.
    bool Set(SwapIStream& stream, std::streampos chunksStart, QuadChar tag);

private:
    bool mValid{false};
    uint32_t mValue{0};
};

/// Finds a tagged chunk (tag, big-endian length, data) among those that
/// follow the common part, from `chunksStart` to the end of the stream, and
/// leaves the stream at its data. False when there is none or the chunks are
/// damaged.
bool ScanForTag(SwapIStream& stream, std::streampos chunksStart, QuadChar tag, uint32_t& length);

/// The platform-neutral page format: orientation, scaling and the paper in
/// points. The paper rectangle is the sheet measured from the printable
/// area's top-left corner; the printable dimensions are in layout points
/// (the device's printable area divided by the scaling).
class PageFormatCommon {
public:
    enum PageOrientation : int { kPortrait = 0, kLandscape = 2 };

    /// Letter, portrait, full size, half-inch margins: the page without a printer.
    PageFormatCommon();
    /// Reads the common part of a stored format; one that cannot be read keeps the defaults.
    explicit PageFormatCommon(SwapIStream& stream);
    virtual ~PageFormatCommon() = default;

    virtual bool Read(SwapIStream& stream);
    virtual void Write(SwapOStream& stream) const;

    static Coord GetPointsPerInch() { return Coord(72); }

    int GetPageOrientation() const { return mOrientation; }
    void SetPageOrientation(int orientation);
    bool IsLandscape() const { return mOrientation == 2 || mOrientation == 3; }
    double GetScaling() const { return mScaling; }
    void SetScaling(double scaling);
    const CoordRect& GetUnadjustedPaperRect() const { return mPaperRect; }
    void SetUnadjustedPaperRect(const CoordRect& rect);
    void SetPrintableDimensions(const CoordSize& size);
    const CoordSize& GetPrintableDimensions() const { return mPrintable; }
    /// The paper in layout points: the unadjusted rectangle divided by the scaling.
    CoordRect GetAdjustedPaperRect() const;
    Coord GetPrintableWidth() const { return mPrintable.width; }
    Coord GetPrintableHeight() const { return mPrintable.height; }
    /// The unprintable edges of the adjusted paper: left, top, right, bottom.
    struct Margins {
        double left{0}, top{0}, right{0}, bottom{0};
    };
    Margins GetMargins() const;

    bool IsModified() const { return mModified; }
    void SetIsModified(bool modified = true) { mModified = modified; }
    void SetModified(bool modified) { mModified = modified; }
    const CommonPrintDataModKey& GetCommonModKey() const { return mModKey; }

protected:
    /// Where the chunks after the common part begin (read position).
    std::streampos GetChunksStart() const { return mChunksStart; }
    /// Whether the last read found a format of the first stored version,
    /// which had no device data.
    bool WasFirstVersion() const { return mFirstVersion; }

private:
    void Changed();

    int mOrientation{kPortrait};
    double mScaling{1};
    CoordRect mPaperRect{Coord(-36), Coord(-36), Coord(612), Coord(792)};
    CoordSize mPrintable{Coord(540), Coord(720)};
    bool mModified{false};
    bool mFirstVersion{false};
    CommonPrintDataModKey mModKey;
    std::streampos mChunksStart{-1};
};

/// The platform-neutral print settings.
class PrintSettingsCommon {
public:
    static constexpr uint16_t kLastPossiblePage = 32767;

    PrintSettingsCommon();
    /// Keeps nothing of the stream: Read reads the stored settings.
    explicit PrintSettingsCommon(SwapIStream& stream);
    virtual ~PrintSettingsCommon() = default;

    virtual bool Read(SwapIStream& stream);
    /// Writes nothing and fails the stream when a text has no stored form.
    virtual void Write(SwapOStream& stream) const;

    int GetNumberOfCopies() const { return mCopies; }
    void SetNumberOfCopies(int copies);
    bool GetCollate() const { return mCollate; }
    void SetCollate(bool collate);
    bool GetPrintAllPages() const { return mPrintAll; }
    void SetPrintAllPages(bool all);
    uint16_t GetFirstPage() const { return mFirstPage; }
    void SetFirstPage(uint16_t page);
    uint16_t GetLastPage() const { return mLastPage; }
    void SetLastPage(uint16_t page);
    bool GetPrintToFile() const { return mPrintToFile; }
    void SetPrintToFile(bool toFile);
    int16_t GetPageNumberingOffset() const { return mPageNumberingOffset; }
    void SetPageNumberingOffset(int16_t offset);
    /// 0: a printer.
    virtual int GetDestinationType() const { return 0; }
    virtual void SetJobName(const unistring& name);
    const unistring& GetJobName() const { return mJobName; }

    bool IsModified() const { return mModified; }
    void SetIsModified(bool modified = true) { mModified = modified; }
    void SetModified(bool modified) { mModified = modified; }
    const CommonPrintDataModKey& GetCommonModKey() const { return mModKey; }

    /// The printer chosen last in the print dialog.
    unistring printerName;
    /// 1 when the program makes the copies itself because the driver does not collate.
    uint8_t applicationCopies{0};

protected:
    std::streampos GetChunksStart() const { return mChunksStart; }
    bool WasFirstVersion() const { return mFirstVersion; }

private:
    void Changed();

    unistring mJobName;
    int mCopies{1};
    bool mCollate{true};
    bool mPrintAll{true};
    uint16_t mFirstPage{1};
    uint16_t mLastPage{kLastPossiblePage};
    bool mPrintToFile{false};
    int16_t mPageNumberingOffset{0};
    bool mModified{false};
    bool mFirstVersion{false};
    CommonPrintDataModKey mModKey;
    std::streampos mChunksStart{-1};
};

} // namespace Quarn
