#pragma once

#include <cstdint>
#include <vector>

namespace Quarn {

class SwapIStream;
class SwapOStream;

/// The character attributes of a run of text. Each attribute is present only
/// when its bit of the enable mask is set, so that a style can stand for what
/// several runs have in common.
class CharacterStyle {
public:
    enum Attribute : uint32_t {
        kFont = 0x1,
        kSize = 0x2,
        kColor = 0x4,
        kFace = 0x8,
        kAllAttributes = 0xF,
    };

    uint32_t GetEnableMask() const { return mEnabled; }
    bool IsEnabled(uint32_t attributes) const { return (mEnabled & attributes) == attributes; }
    void Enable(uint32_t attributes, bool on) { mEnabled = on ? (mEnabled | attributes) : (mEnabled & ~attributes); }
    void EnableAll() { mEnabled = kAllAttributes; }
    void DisableAll() { mEnabled = 0; }

    int16_t GetFont() const { return mFont; }
    int16_t GetSize() const { return mSize; }
    /// Packed red | green << 8 | blue << 16.
    uint32_t GetColor() const { return mColor; }
    uint32_t GetFace() const { return mFace; }
    /// Each setter also enables its attribute.
    void SetFont(int16_t font) { mFont = font, Enable(kFont, true); }
    void SetSize(int16_t size) { mSize = size, Enable(kSize, true); }
    void SetColor(uint32_t color) { mColor = color, Enable(kColor, true); }
    void SetFace(uint32_t face) { mFace = face, Enable(kFace, true); }

    /// Keeps enabled only the attributes that are enabled in both styles with
    /// the same value: what the two have in common.
    void StripDifferences(const CharacterStyle& other);

    void Write(SwapOStream& out) const;
    /// False, with the style unchanged, when the bytes are short or damaged.
    bool Read(SwapIStream& in);

    /// Equal when the same attributes are enabled with the same values;
    /// disabled attributes do not count.
    bool operator==(const CharacterStyle& other) const;

private:
    uint32_t mEnabled{0};
    int16_t mFont{0};
    int16_t mSize{0};
    uint32_t mColor{0};
    uint32_t mFace{0};
};

/// The paragraph attributes of text, with an enable mask as CharacterStyle has.
class ParagraphStyle {
public:
    /// A tab stop: its position in points, its type (1 left, 2 centre,
    /// 3 right, 4 decimal), its fill character (0 none) and the character a
    /// decimal tab lines up on.
    struct TabInfo {
        enum Type : int32_t { kLeft = 1, kCenter = 2, kRight = 3, kDecimal = 4 };
        double position{0};
        int32_t alignment{0};
        char16_t fill{u' '};
        char16_t decimal{u'.'};
        bool operator==(const TabInfo&) const = default;
    };

    enum Attribute : uint32_t {
        kAlignment = 0x1,
        kIndentFirst = 0x2,
        kIndentLeft = 0x4,
        kIndentRight = 0x8,
        kLeading = 0x10,
        kSpaceBefore = 0x20,
        kSpaceAfter = 0x40,
        kLeadingUnits = 0x80,
        kTabs = 0x100,
        kDirection = 0x200,
        kAllAttributes = 0x3FF,
    };
    /// The numbered attributes, for the getters and setters by number.
    enum Measure : int32_t {
        kMeasureIndentFirst,
        kMeasureIndentLeft,
        kMeasureIndentRight,
        kMeasureLeading,
        kMeasureSpaceBefore,
        kMeasureSpaceAfter,
        kMeasureCount
    };

    uint32_t GetEnableMask() const { return mEnabled; }
    bool IsEnabled(uint32_t attributes) const { return (mEnabled & attributes) == attributes; }
    void Enable(uint32_t attributes, bool on) { mEnabled = on ? (mEnabled | attributes) : (mEnabled & ~attributes); }
    void EnableAll() { mEnabled = kAllAttributes; }
    void DisableAll() { mEnabled = 0; }

    int32_t GetAlignment() const { return mAlignment; }
    void SetAlignment(int32_t alignment) { mAlignment = alignment, Enable(kAlignment, true); }
    /// Lengths in points.
    double GetMeasure(Measure which) const { return mMeasures[which]; }
    void SetMeasure(Measure which, double points);
    int32_t GetLeadingUnits() const { return mLeadingUnits; }
    void SetLeadingUnits(int32_t units) { mLeadingUnits = units, Enable(kLeadingUnits, true); }
    const std::vector<TabInfo>& GetTabs() const { return mTabs; }
    void SetTabs(std::vector<TabInfo> tabs) { mTabs = std::move(tabs), Enable(kTabs, true); }
    int32_t GetDirection() const { return mDirection; }
    void SetDirection(int32_t direction) { mDirection = direction, Enable(kDirection, true); }

    /// Keeps enabled only the attributes both styles have with the same value.
    void StripDifferences(const ParagraphStyle& other);

    void Write(SwapOStream& out) const;
    bool Read(SwapIStream& in);
    bool operator==(const ParagraphStyle& other) const;

private:
    static uint32_t MeasureBit(int32_t which) { return kIndentFirst << which; }
    /// The bits of the attributes whose values differ between the two.
    uint32_t DifferingAttributes(const ParagraphStyle& other) const;

    uint32_t mEnabled{0};
    int32_t mAlignment{0};
    double mMeasures[kMeasureCount]{};
    int32_t mLeadingUnits{0};
    std::vector<TabInfo> mTabs;
    int32_t mDirection{0};
};

} // namespace Quarn
