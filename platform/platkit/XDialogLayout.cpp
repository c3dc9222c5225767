/*
 * Computes where the visible items of a dialog template go, from measured text instead of template
 * coordinates, so that longer texts or larger fonts make the dialog grow. LayOutDialog runs one
 * Layouter, which either sets a low bar side by side or splits off the bottom buttons and groups
 * the rest into rows. The steps depend on each other: rows need to know the bottom buttons, the
 * width needs the rows and their label column, heights need the width, and placing needs the
 * heights. Results are stored under the template's own item indices.
 */
#include "platkit/XDialogLayout.h"

#include "basekit/ResourceModule.h"
#include "basekit/unistring.h"
#include "win/WinUser.h"

#include <algorithm>
#include <cmath>

using Quarn::DialogItemKind;
using Quarn::DialogItemTemplate;
using M = XDialogMetrics;

// Returns the first item with the id when several share it, and null when none has it. The pointer
// refers into items and lasts only as long as that vector is unchanged.
const XDialogItemPlace* XDialogLayout::Find(uint32_t id) const {
    for (const XDialogItemPlace& place : items)
        if (place.id == id) return &place;
    return nullptr;
}

namespace {

bool IsButton(DialogItemKind kind) {
    return kind == DialogItemKind::kButton || kind == DialogItemKind::kDefaultButton;
}

// These kinds may share a row with the static before them. A list is not among them, so its
// caption becomes a row above it.
bool IsField(DialogItemKind kind) {
    return kind == DialogItemKind::kEdit || kind == DialogItemKind::kCombo || kind == DialogItemKind::kSlider ||
           kind == DialogItemKind::kSpin || kind == DialogItemKind::kDate;
}

bool IsOkOrCancel(const DialogItemTemplate& item) {
    // The id alone is not enough: a static or field that happens to use IDOK or IDCANCEL stays
    // among the rows.
    return IsButton(item.kind) &&
           (item.id == static_cast<uint32_t>(IDOK) || item.id == static_cast<uint32_t>(IDCANCEL));
}

bool Stretches(const DialogItemTemplate& item) {
    return item.kind == DialogItemKind::kList ||
           (item.kind == DialogItemKind::kEdit && (item.style & ES_MULTILINE) != 0);
}

// One row of the layout, or one block of rows that belong together.
struct Row {
    // In the two kinds that can stretch, kSingle and kLabelField, the last entry of items is the
    // one that takes the extra height; RowStretches relies on this.
    enum Kind { kSingle, kLabelField, kButtons, kGroup };
    Kind kind{kSingle};
    std::vector<size_t> items; // template indices: the item; label, field; buttons; group, members
    int height{0};             // natural height, before spare height is shared out
};

// Serves a single Run: mBottom, mInBottom and mRows are only appended to, so a second run would
// count items twice. It keeps references to the template and the metrics, which must outlive it.
class Layouter {
public:
    Layouter(const Quarn::DialogTemplate& dialog, const IXTextMetrics& metrics, const XCharStyle& style)
        : mDialog(dialog), mMetrics(metrics), mStyle(style) {
        // Rounded up, since a fractional line height cut down to whole units would lose the last
        // part of a line.
        mLineHeight = static_cast<int>(std::ceil(metrics.GetLineHeight(style)));
        mFieldHeight = mLineHeight + M::kFieldPadding;
        mButtonHeight = mLineHeight + M::kFieldPadding + 4;
        mMarkHeight = std::max(mLineHeight, 16);
    }

    XDialogLayout Run() {
        XDialogLayout out;
        // Sized to the whole template, so index i means the same item in both. Hidden items keep
        // an entry but are given no rectangle.
        out.items.resize(mDialog.items.size());
        for (size_t i = 0; i < mDialog.items.size(); ++i) {
            out.items[i].id = mDialog.items[i].id;
            out.items[i].visible = mDialog.items[i].visible;
            out.items[i].isDefault = mDialog.items[i].kind == DialogItemKind::kDefaultButton;
        }
        // A template one row high without OK or Cancel is a bar: its items
        // stand side by side.
        if (static_cast<int>(mDialog.height) < 2 * mFieldHeight && !HasOkOrCancel()) {
            RunStrip(out);
            return out;
        }
        SplitBottomButtons();
        const int templateContent = static_cast<int>(mDialog.width) - 2 * M::kMargin;
        // The final width is not known yet, because it depends on these rows; the label limit is
        // therefore taken from the template's width.
        BuildRows(templateContent);
        // The width can only grow past the template's, never shrink below it.
        const int content = std::max(templateContent, NeededWidth());
        out.width = content + 2 * M::kMargin;

        // Heights wait for the final width, because statics and button rows wrap to it.
        for (Row& row : mRows)
            row.height = NaturalHeight(row, content);
        // Starts with the top and bottom margins, then adds rows, the gaps between them and the
        // bottom buttons. These must be the same steps the placing below takes, or the rows run
        // into the buttons.
        int natural = M::kMargin * 2;
        for (size_t r = 0; r < mRows.size(); ++r)
            natural += mRows[r].height + (r ? GapBefore(r) : 0);
        if (!mBottom.empty()) natural += mButtonHeight + (mRows.empty() ? 0 : 2 * M::kRowGap);
        out.height = std::max(static_cast<int>(mDialog.height), natural);
        out.grew =
            out.width > static_cast<int>(mDialog.width) || out.height > static_cast<int>(mDialog.height);

        // Lists and multi-line edits share whatever height the template leaves.
        int stretchy = 0;
        for (const Row& row : mRows)
            stretchy += RowStretches(row) ? 1 : 0;
        // Never negative, as out.height is at least natural.
        int spare = out.height - natural;
        int y = M::kMargin;
        for (size_t r = 0; r < mRows.size(); ++r) {
            Row& row = mRows[r];
            if (r) y += GapBefore(r);
            if (stretchy && RowStretches(row)) {
                // Dividing what is left by the rows still to come hands out the rounding remainder
                // too: 100 over three rows gives 33, 33 and 34.
                const int share = spare / stretchy;
                row.height += share;
                spare -= share;
                --stretchy;
            }
            Place(row, M::kMargin, y, content, out);
            y += row.height;
        }

        int x = M::kMargin + content;
        // Measured from the dialog's bottom edge, not from the last row, so the buttons stay at
        // the bottom when no row takes up the spare height.
        const int top = out.height - M::kMargin - mButtonHeight;
        // Walks backwards from the right edge, which keeps the template's order from left to right
        // with the last button at the right margin.
        for (auto it = mBottom.rbegin(); it != mBottom.rend(); ++it) {
            const int w = ButtonWidth(*it);
            x -= w;
            Set(out, *it, {x, top, w, mButtonHeight}, 1);
            x -= M::kColumnGap;
        }
        return out;
    }

private:
    void RunStrip(XDialogLayout& out) const {
        // With a line height of 16 and a template height of 20, the items are 20 high and the
        // strip becomes 24, so it counts as grown.
        const int height = std::max(mLineHeight + 4, static_cast<int>(mDialog.height) - 2 * kStripMargin);
        int x = kStripMargin;
        for (size_t i = 0; i < mDialog.items.size(); ++i) {
            const DialogItemTemplate& item = Item(i);
            if (!item.visible) continue;
            const int text = TextWidth(item.text);
            int w = 0;
            switch (item.kind) {
            case DialogItemKind::kButton:
            case DialogItemKind::kDefaultButton:
                // A button without text becomes a square.
                w = item.text.empty() ? height : text + M::kButtonPadding;
                break;
            case DialogItemKind::kStatic:
                // An empty static still gets half a field, 50, as room for text set later.
                w = item.text.empty() ? kStripFieldWidth / 2 : text;
                break;
            case DialogItemKind::kCheckBox:
            case DialogItemKind::kRadio:
                w = M::kMarkWidth + text;
                break;
            case DialogItemKind::kGroup:
                w = text + 2 * M::kColumnGap;
                break;
            default:
                w = kStripFieldWidth;
                break;
            }
            Set(out, i, {x, kStripMargin, w, height}, 1);
            x += w + M::kColumnGap / 2;
        }
        // x already includes the gap after the last item, so that gap is taken off before the
        // right margin is added.
        out.width = std::max(static_cast<int>(mDialog.width), x - M::kColumnGap / 2 + kStripMargin);
        out.height = std::max(static_cast<int>(mDialog.height), height + 2 * kStripMargin);
        out.grew =
            out.width > static_cast<int>(mDialog.width) || out.height > static_cast<int>(mDialog.height);
    }

    bool HasOkOrCancel() const {
        // Visibility is not tested here, so even a hidden OK or Cancel keeps a low template from
        // being laid out as a strip.
        for (const DialogItemTemplate& item : mDialog.items)
            if (IsOkOrCancel(item)) return true;
        return false;
    }

    static constexpr int kStripMargin = 2;
    static constexpr int kStripFieldWidth = 100;

    const DialogItemTemplate& Item(size_t i) const { return mDialog.items[i]; }

    int TextWidth(const std::string& utf8) const {
        // Rounded up so that a box made to this width is not a fraction too narrow for its text.
        return static_cast<int>(std::ceil(mMetrics.MeasureWidth(Quarn::unistring::FromUTF8(utf8), mStyle)));
    }

    int LongestWordWidth(const std::string& utf8) const {
        int widest = 0;
        for (size_t i = 0; i < utf8.size();) {
            // When no blank is left, find returns npos and the minimum turns it into the end of
            // the text; i then passes the end and the loop stops.
            const size_t end = std::min(utf8.find(' ', i), utf8.size());
            widest = std::max(widest, TextWidth(utf8.substr(i, end - i)));
            i = end + 1;
        }
        return widest;
    }

    // The lines a static's text takes at the width, broken between words.
    int WrappedLines(const std::string& utf8, int width) const {
        // A line break in the text starts a line of its own.
        if (const size_t lf = utf8.find('\n'); lf != std::string::npos)
            return WrappedLines(utf8.substr(0, lf), width) + WrappedLines(utf8.substr(lf + 1), width);
        // Starts at one, so empty text still takes a line. As the recursion above counts each
        // part, "a\nb" gives 2, and "a\n" gives 2 as well.
        int lines = 1;
        std::string line;
        for (size_t i = 0; i < utf8.size();) {
            const size_t end = std::min(utf8.find(' ', i), utf8.size());
            const std::string word = utf8.substr(i, end - i);
            const std::string joined = line.empty() ? word : line + ' ' + word;
            // Words are added until the next would pass the width. A word that starts a line is
            // accepted even if it is too wide, so no word is ever split.
            if (!line.empty() && TextWidth(joined) > width) {
                ++lines;
                line = word;
            } else {
                line = joined;
            }
            i = end + 1;
        }
        return lines;
    }

    int ButtonWidth(size_t i) const {
        return std::max(M::kButtonMinWidth, TextWidth(Item(i).text) + M::kButtonPadding);
    }

    // The buttons that end the template, and OK and Cancel wherever they stand,
    // form the row at the bottom.
    void SplitBottomButtons() {
        std::vector<bool> bottom(mDialog.items.size(), false);
        // Scans from the end, passing over hidden items, and stops at the first visible item that
        // is not a button.
        for (size_t i = mDialog.items.size(); i-- > 0;) {
            if (!Item(i).visible) continue;
            if (!IsButton(Item(i).kind)) break;
            bottom[i] = true;
        }
        for (size_t i = 0; i < mDialog.items.size(); ++i) {
            const DialogItemTemplate& item = Item(i);
            // For a label, Cancel, an edit and Help, the scan above finds only Help; this adds
            // Cancel, and mBottom becomes {1, 3}, in template order.
            if (item.visible && IsOkOrCancel(item)) bottom[i] = true;
            if (bottom[i]) mBottom.push_back(i);
            mInBottom.push_back(bottom[i]);
        }
    }

    void BuildRows(int templateContent) {
        std::vector<size_t> visible;
        for (size_t i = 0; i < mDialog.items.size(); ++i)
            if (Item(i).visible && !mInBottom[i]) visible.push_back(i);
        // A label too wide for a column beside its field stands above it; an
        // empty static is filled at run time, its width unknown, so it takes a row.
        const int widestLabel = templateContent * 45 / 100;
        // Each pass consumes one or more visible items, and the inner steps advance v past those
        // they take. With a template content of 200 the label limit is 90: a label 90 wide sits
        // beside its field, one of 91 gets its own row.
        for (size_t v = 0; v < visible.size(); ++v) {
            const size_t i = visible[v];
            const DialogItemTemplate& item = Item(i);
            const bool hasNext = v + 1 < visible.size();
            if (item.kind == DialogItemKind::kStatic && !item.text.empty() && hasNext &&
                IsField(Item(visible[v + 1]).kind) && TextWidth(item.text) <= widestLabel) {
                mRows.push_back({Row::kLabelField, {i, visible[v + 1]}});
                // One column serves all label rows, as wide as the widest paired label, so that
                // their fields line up.
                mLabelColumn = std::max(mLabelColumn, TextWidth(item.text));
                ++v;
            } else if (IsButton(item.kind)) {
                Row row{Row::kButtons, {i}};
                while (v + 1 < visible.size() && IsButton(Item(visible[v + 1]).kind))
                    row.items.push_back(visible[++v]);
                mRows.push_back(row);
            } else if (item.kind == DialogItemKind::kGroup) {
                Row row{Row::kGroup, {i}};
                // Only radio buttons directly after the group go inside its box; the first other
                // visible item ends it and starts a row of its own.
                while (v + 1 < visible.size() && Item(visible[v + 1]).kind == DialogItemKind::kRadio)
                    row.items.push_back(visible[++v]);
                mRows.push_back(row);
            } else {
                mRows.push_back({Row::kSingle, {i}});
            }
        }
    }

    // The least width of a single item: a static wraps, anything else keeps its text on one line.
    int SingleWidth(size_t i) const {
        const DialogItemTemplate& item = Item(i);
        switch (item.kind) {
        case DialogItemKind::kStatic:
            // A static can wrap between words, so only its longest word sets a lower limit.
            return LongestWordWidth(item.text);
        case DialogItemKind::kCheckBox:
        case DialogItemKind::kRadio:
            return M::kMarkWidth + TextWidth(item.text);
        default:
            return M::kFieldMinWidth;
        }
    }

    int NeededWidth() const {
        int needed = 0;
        for (const Row& row : mRows) {
            switch (row.kind) {
            case Row::kLabelField:
                // Uses the finished label column, so this may run only after BuildRows has seen
                // all the rows.
                needed = std::max(needed, mLabelColumn + M::kColumnGap + M::kFieldMinWidth);
                break;
            case Row::kButtons:
                // Buttons in a row can wrap, so the widest one alone must fit. The bottom buttons
                // do not wrap, which is why their widths and gaps are summed below.
                for (size_t i : row.items)
                    needed = std::max(needed, ButtonWidth(i));
                break;
            case Row::kGroup:
                needed = std::max(needed, TextWidth(Item(row.items[0]).text) + 2 * M::kColumnGap);
                for (size_t m = 1; m < row.items.size(); ++m)
                    needed = std::max(needed, SingleWidth(row.items[m]) + 2 * M::kColumnGap);
                break;
            case Row::kSingle:
                needed = std::max(needed, SingleWidth(row.items[0]));
                break;
            }
        }
        int bottom = 0;
        for (size_t i : mBottom)
            bottom += ButtonWidth(i) + (bottom ? M::kColumnGap : 0);
        return std::max(needed, bottom);
    }

    int SingleHeight(size_t i, int width) const {
        const DialogItemTemplate& item = Item(i);
        switch (item.kind) {
        case DialogItemKind::kStatic:
            // Statics are the only kind here whose height depends on the width.
            return WrappedLines(item.text, width) * mLineHeight;
        case DialogItemKind::kCheckBox:
        case DialogItemKind::kRadio:
            return mMarkHeight;
        case DialogItemKind::kList:
            return M::kListMinRows * mLineHeight + M::kFieldPadding;
        case DialogItemKind::kEdit:
            // Three lines is the starting height of a multi-line edit; Run may add spare height to
            // it.
            return Stretches(item) ? 3 * mLineHeight + M::kFieldPadding : mFieldHeight;
        case DialogItemKind::kButton:
        case DialogItemKind::kDefaultButton:
            return mButtonHeight;
        case DialogItemKind::kPicture:
            return XDialogMetrics::kPictureSize;
        default:
            return mFieldHeight;
        }
    }

    // Button rows wrap: the lines of buttons a row takes at the width.
    std::vector<std::vector<size_t>> ButtonLines(const Row& row, int width) const {
        // Begins with one empty line so that back() is valid. A button wider than the width still
        // gets a line, because an empty line accepts it.
        std::vector<std::vector<size_t>> lines(1);
        int x = 0;
        for (size_t i : row.items) {
            const int w = ButtonWidth(i);
            if (!lines.back().empty() && x + M::kColumnGap + w > width) {
                lines.emplace_back();
                x = 0;
            }
            x += (lines.back().empty() ? 0 : M::kColumnGap) + w;
            lines.back().push_back(i);
        }
        return lines;
    }

    // Room for the group's title above its members. NaturalHeight and Place both start from it and
    // must agree.
    int GroupInnerTop() const { return mLineHeight + M::kRowGap / 2; }

    int NaturalHeight(const Row& row, int width) const {
        switch (row.kind) {
        case Row::kLabelField:
            // The full width is passed although the field gets less; it makes no difference, since
            // a field is never a static.
            return std::max(mLineHeight, SingleHeight(row.items[1], width));
        case Row::kButtons: {
            const int n = static_cast<int>(ButtonLines(row, width).size());
            return n * mButtonHeight + (n - 1) * M::kRowGap / 2;
        }
        case Row::kGroup: {
            int h = GroupInnerTop();
            for (size_t m = 1; m < row.items.size(); ++m)
                h += SingleHeight(row.items[m], width - 2 * M::kColumnGap) + (m > 1 ? M::kRowGap / 2 : 0);
            return h + M::kRowGap;
        }
        case Row::kSingle:
            return SingleHeight(row.items[0], width);
        }
        return 0;
    }

    bool RowStretches(const Row& row) const {
        return (row.kind == Row::kSingle || row.kind == Row::kLabelField) &&
               Stretches(Item(row.items.back()));
    }

    // Radio buttons of one group sit closer together than other rows.
    int GapBefore(size_t r) const {
        // Needs r of at least 1; Run asks for no gap before the first row.
        const Row& a = mRows[r - 1];
        const Row& b = mRows[r];
        if (a.kind == Row::kSingle && b.kind == Row::kSingle &&
            Item(a.items[0]).kind == DialogItemKind::kRadio &&
            Item(b.items[0]).kind == DialogItemKind::kRadio)
            return M::kRowGap / 2;
        return M::kRowGap;
    }

    void Set(XDialogLayout& out, size_t i, XDialogRect rect, int lines) const {
        out.items[i].rect = rect;
        // An item without text has 0 lines, except a button, which keeps the given count.
        out.items[i].lines = Item(i).text.empty() && !IsButton(Item(i).kind) ? 0 : lines;
    }

    void PlaceSingle(size_t i, int x, int y, int width, int height, XDialogLayout& out) const {
        const DialogItemTemplate& item = Item(i);
        const int lines = item.kind == DialogItemKind::kStatic ? WrappedLines(item.text, width) : 1;
        Set(out, i, {x, y, width, height}, lines);
    }

    // Follows the geometry NaturalHeight measured; a change to spacing in one must be made in the
    // other, or items overflow their row.
    void Place(const Row& row, int x, int y, int width, XDialogLayout& out) const {
        switch (row.kind) {
        case Row::kSingle:
            PlaceSingle(row.items[0], x, y, width, row.height, out);
            break;
        case Row::kLabelField: {
            const int fieldX = x + mLabelColumn + M::kColumnGap;
            const int fieldHeight = row.height;
            // Centres the label on a field of normal height at most. With a line height of 16 and
            // a field height of 24 it sits 4 lower than the field's top, and also 4 beside an edit
            // 100 high, level with its first line.
            Set(out, row.items[0],
                {x, y + (std::min(fieldHeight, mFieldHeight) - mLineHeight) / 2, mLabelColumn, mLineHeight},
                1);
            PlaceSingle(row.items[1], fieldX, y, x + width - fieldX, fieldHeight, out);
            break;
        }
        case Row::kButtons: {
            int top = y;
            // Split again at the same width as when the height was measured, so the number of
            // lines matches row.height.
            for (const std::vector<size_t>& line : ButtonLines(row, width)) {
                int left = x;
                for (size_t i : line) {
                    const int w = ButtonWidth(i);
                    Set(out, i, {left, top, w, mButtonHeight}, 1);
                    left += w + M::kColumnGap;
                }
                top += mButtonHeight + M::kRowGap / 2;
            }
            break;
        }
        case Row::kGroup: {
            // The box covers the whole row, and its members are then placed inside it.
            Set(out, row.items[0], {x, y, width, row.height}, 1);
            int top = y + GroupInnerTop();
            const int innerWidth = width - 2 * M::kColumnGap;
            for (size_t m = 1; m < row.items.size(); ++m) {
                const int h = SingleHeight(row.items[m], innerWidth);
                PlaceSingle(row.items[m], x + M::kColumnGap, top, innerWidth, h, out);
                top += h + M::kRowGap / 2;
            }
            break;
        }
        }
    }

    const Quarn::DialogTemplate& mDialog;
    const IXTextMetrics& mMetrics;
    XCharStyle mStyle;
    int mLineHeight{0};
    int mFieldHeight{0};
    int mButtonHeight{0};
    int mMarkHeight{0};
    int mLabelColumn{0};
    std::vector<size_t> mBottom;
    // One flag per template item, hidden ones included, so it can be indexed like the template.
    std::vector<bool> mInBottom;
    std::vector<Row> mRows;
};

} // namespace

XDialogLayout LayOutDialog(const Quarn::DialogTemplate& dialog, const IXTextMetrics& metrics,
                           const XCharStyle& style) {
    return Layouter(dialog, metrics, style).Run();
}
