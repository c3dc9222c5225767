#pragma once

#include "layout/render/boxes/CSSBlockView.h"

class LayoutObjectView;
class StyleImagedBox;
class SVGDocument;

/// The parsed document of one of the program's icon texts, parsed on its
/// first use and kept for the process; null for a text that does not parse.
const SVGDocument* GetFieldIconDocument(const char* source);
/// Draws the icon text into the rect in the box's icon colour or gradient;
/// a given colour replaces both.
void DrawFieldIconSVG(IGraphics& graphics, const char* source, const Quarn::CoordRect& rect,
                      const StyleImagedBox& box, const igColor* color);

/// The block view of a field's icon component: the drop-down arrow of
/// drop-down lists and pop-up menus, the calendar of drop-down calendars and
/// the marks of check-box and radio-button sets, drawn from the program's SVG
/// pictures in the icon colour.
class IconBlockView : public CSSBlockView {
public:
    /// Icon kinds of the icon component's box.
    enum IconKind : int32_t {
        kNoIcon = 0,
        kUpArrow = 1,
        kDropDownArrow = 2,
        kCalendar = 3,
        kClassicCheckBox = 4,
        kClassicRadio = 5,
        kModernCheck = 6,
        kModernCross = 7,
    };
    /// The arrow's square is this share of the icon's width.
    static constexpr double kArrowScale = 0.4115;

    explicit IconBlockView(LayoutObjectView* owner);
    LayoutObjectView* GetOwner() const;

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    // Paints its box for some owners only.
    bool PaintsStyleBox() const override { return false; }

    /// The colour the icon is drawn in: the owner's conditional-formatting
    /// colour when it gives one, else the box's icon colour.
    igColor GetIconColor(const StyleImagedBox& box) const;
    /// Where the picture of a calendar goes in the content box; `firstLine`
    /// is the height of the text's first line.
    static Quarn::CoordRect CalendarRect(const Quarn::CoordRect& content, bool nativeLook,
                                         Quarn::Coord firstLine);

private:
    void DrawNativeFrame(IGraphics& graphics, const StyleImagedBox& box, int32_t displayType);
    void DrawIcon(IGraphics& graphics, const StyleImagedBox& box, const Quarn::CoordRect& rect,
                  Quarn::Coord firstLine, bool nativeLook, bool checked, const igColor* color);

    ViewID mOwner{kNullViewID};
};
