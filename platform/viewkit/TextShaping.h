#pragma once

#include "viewkit/IGraphics.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using PangoLayout = struct _PangoLayout;

/// Which engine measures and draws text in this process. The program (chosen
/// in its main), its pictures and the end-to-end tests use the installed fonts;
/// unit tests keep the fixed model (igFontModel), the default, for exact numbers.
enum class igTextBackend { kFontModel, kFonts };
igTextBackend igGetTextBackend();
void igSetTextBackend(igTextBackend backend);

/// Points fontconfig at the project's own font list (fonts.conf beside the
/// program, else the one the build wrote), so that text looks the same on every
/// machine with the same packages. Done before the first font is opened; a
/// FONTCONFIG_FILE the user set is left alone.
void igUseProjectFonts();

/// Whether the face the font list gives for a family name holds the
/// characters of a language (as fontconfig names it: "ja", "ko", "zh-tw",
/// "zh-cn"). A name the machine lacks gives the list's first face.
bool igFaceSupportsLanguage(std::u16string_view family, const char* language);

/// How a span is underlined: not, with one line, with two, or under its
/// words only (the spaces between them are left bare).
enum class igUnderline : uint8_t { kNone, kSingle, kDouble, kWords };

/// A styled piece of a paragraph, in UTF-16 units of the paragraph's text.
struct igTextSpan {
    size_t start{0};
    size_t length{0};
    std::u16string family{u"Sans"};
    double size{12};
    bool bold{false};
    bool italic{false};
    igColor color{igColor::kBlack};
    igUnderline underline{igUnderline::kNone};
    bool strikethrough{false};
    /// Extra advance given to every character (negative: tighter), in user units.
    double letterSpacing{0};
    /// How far the characters sit above the baseline (negative: below), in user units.
    double rise{0};
};

/// A tab stop of a shaped paragraph: the position is from the paragraph's
/// left edge; the characters after the tab start there (left), are centred
/// on it, end there (right) or put their `decimal` character there.
struct igTabStop {
    enum Kind : uint8_t { kLeft, kCenter, kRight, kDecimal };
    double position{0};
    Kind kind{kLeft};
    char16_t decimal{u'.'};
};

/// How a paragraph's lines sit: the first line `indent` further right than
/// the others (negative: further left, a hanging indent), and its tab stops.
struct igParagraphFormat {
    double indent{0};
    std::vector<igTabStop> tabs;
    /// The direction of the paragraph a piece of text is cut from, which
    /// the piece keeps though its own first strong character may differ;
    /// unset: the text's own first strong character's.
    std::optional<bool> rightToLeft;
};

/// One paragraph shaped by the installed fonts: runs in their bidirectional
/// order, joined scripts, fallback fonts for what the named face lacks, and
/// word wrap by the Unicode line-breaking rules. Offsets are UTF-16 units of
/// the paragraph's text; x is from the paragraph's left edge, y from its top.
/// Characters that are not valid UTF-16 are shown as U+FFFD.
class igTextParagraph {
public:
    enum Alignment { kLeft, kJustified };

    struct LineInfo {
        size_t start{0};
        size_t length{0};
        double top{0};
        double ascent{0};
        double height{0};
        double width{0};
    };
    /// A glyph's ink, for checking what was drawn against what was laid out.
    struct GlyphBox {
        size_t offset{0};
        double x{0};
        double y{0};
        double width{0};
        double height{0};
        bool rightToLeft{false};
    };

    /// `wrapWidth` <= 0: one line however long. `vertical`: a column of
    /// vertical writing, laid out along x as any line and drawn turned a
    /// quarter clockwise, the characters that stand upright in columns (East
    /// Asian ones, emoji) turned back each in its own advance.
    /// `wrapWidth` is the room of the lines the indent does not move. Every x a paragraph gives (caret,
    /// ranges, hit tests) is from its own line's start, as its lines are
    /// drawn: where a line starts is the caller's (LineIndent).
    igTextParagraph(std::u16string_view text, const std::vector<igTextSpan>& spans, double wrapWidth,
                    Alignment alignment, bool vertical = false, const igParagraphFormat& format = {});
    ~igTextParagraph();
    igTextParagraph(const igTextParagraph&) = delete;
    igTextParagraph& operator=(const igTextParagraph&) = delete;

    size_t GetLength() const { return mUtf16Length; }
    const std::u16string& GetText() const { return mText; }
    /// The style of the paragraph's start.
    const igTextSpan& GetBaseStyle() const { return mBase; }
    const std::vector<LineInfo>& GetLines() const { return mLines; }
    bool IsRightToLeft() const { return mRightToLeft; }
    /// Whether every character runs left to right, so that visual order is
    /// the characters' own.
    bool IsLeftToRightOnly() const { return mLeftToRightOnly; }
    bool IsVertical() const { return mVertical; }
    /// Whether the character at the offset stands upright in a column.
    bool IsUprightAt(size_t offset) const;
    /// The UTF-16 offset of a UTF-8 byte index of the native layout.
    size_t OffsetOfIndex(int byteIndex) const { return ToUtf16(byteIndex); }
    /// x of the caret at the offset, on its line.
    double XOfOffset(size_t offset) const;
    /// The caret offset nearest x on the line.
    size_t OffsetAtX(size_t line, double x) const;
    /// The caret stop next to `offset` on screen, to the right or the left;
    /// false when the move leaves the paragraph (`leftStart`: through its start).
    bool MoveVisually(size_t offset, bool right, size_t& moved, bool& leftStart) const;
    /// The x ranges [left, right) the characters [start, end) cover on the line.
    std::vector<std::pair<double, double>> XRanges(size_t line, size_t start, size_t end) const;
    std::vector<GlyphBox> GetGlyphBoxes() const;

    PangoLayout* GetNativeLayout() const { return mLayout; }
    /// How far right of the paragraph's left edge the line starts.
    double LineIndent(size_t line) const;

private:
    /// The line's start as the native layout places it (its indent), in its units.
    int NativeLineOffset(int line) const;
    double mIndent{0};
    size_t ToUtf16(int byteIndex) const;
    int ToUtf8(size_t offset) const;

    PangoLayout* mLayout{nullptr};
    std::u16string mText;
    igTextSpan mBase;
    size_t mUtf16Length{0};
    /// UTF-8 byte index of every UTF-16 unit, and one past the end.
    std::vector<int> mByteOf;
    std::vector<LineInfo> mLines;
    bool mRightToLeft{false};
    bool mLeftToRightOnly{true};
    bool mVertical{false};
};

/// Metrics of a face in the installed fonts (in user-space units).
struct igFontMetrics {
    double ascent{0};
    double descent{0};
};
igFontMetrics igGetFontMetrics(const igTextSpan& style);
/// Width of a text set in one style by the installed fonts.
double igMeasureText(std::u16string_view text, const igTextSpan& style);
