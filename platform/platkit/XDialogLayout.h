#pragma once

#include "platkit/XText.h"

#include <cstdint>
#include <vector>

namespace Quarn {
struct DialogTemplate;
}

/// A rectangle of a laid-out dialog, in pixels from the top-left corner of the
/// dialog's client area (a template's units are pixels).
struct XDialogRect {
    int left{0};
    int top{0};
    int width{0};
    int height{0};

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool Overlaps(const XDialogRect& o) const {
        return left < o.right() && o.left < right() && top < o.bottom() && o.top < bottom();
    }
    bool Contains(const XDialogRect& o) const {
        return left <= o.left && top <= o.top && o.right() <= right() && o.bottom() <= bottom();
    }
};

/// Where one template item goes. Hidden items get an empty rectangle.
struct XDialogItemPlace {
    uint32_t id{0};
    bool visible{true};
    /// The default button, the one Return presses.
    bool isDefault{false};
    /// The rows its text is wrapped onto (0 for an item without text).
    int lines{0};
    XDialogRect rect;
};

/// The places of a template's items and the size of the dialog that holds them.
struct XDialogLayout {
    int width{0};
    int height{0};
    /// True when the template's size was too small and the dialog had to grow.
    bool grew{false};
    /// In template order, one per item.
    std::vector<XDialogItemPlace> items;

    const XDialogItemPlace* Find(uint32_t id) const;
};

/// The spacing a dialog is laid out with, in pixels.
struct XDialogMetrics {
    static constexpr int kMargin = 12;
    static constexpr int kRowGap = 8;
    static constexpr int kColumnGap = 10;
    /// Space a field or a button adds around its text.
    static constexpr int kFieldPadding = 8;
    static constexpr int kButtonPadding = 24;
    static constexpr int kButtonMinWidth = 80;
    /// The box (or circle) of a check box or radio button and the gap after it.
    static constexpr int kMarkWidth = 22;
    /// A field beside its label gets no less than this.
    static constexpr int kFieldMinWidth = 120;
    /// A list shows at least this many rows.
    static constexpr int kListMinRows = 4;
    /// A picture's row: a template gives no picture's size, so it is an icon's.
    static constexpr int kPictureSize = 48;
};

/// Lays a template out, since templates carry their items in order but no
/// positions: rows in template order; a label (a static with text followed by
/// an edit, combo, slider, spin box or date picker) beside its field, the labels of a dialog in one
/// column; radio buttons stacked together, inside the group box just before
/// them; check boxes on rows of their own; buttons in the middle of a template
/// in a row where they stand; the buttons ending the template, and OK and
/// Cancel wherever they stand, in a row at the bottom, right-aligned; lists
/// and multi-line edits share the height left over. A template one row high
/// without OK or Cancel is a bar: its items stand side by side. Texts are
/// measured with `metrics` in `style`, so no text is clipped: a long static
/// wraps at the dialog's width, anything else widens the dialog. A template
/// too small for its items grows the dialog rather than letting items overlap.
XDialogLayout LayOutDialog(const Quarn::DialogTemplate& dialog, const IXTextMetrics& metrics,
                           const XCharStyle& style = XCharStyle());
