/*
 * Checks the dialog layout against real font measurements. Faults judges a finished layout as a
 * reader would, from the rectangles and the measured texts, and returns a list of complaints that
 * is empty for a good one. One test runs it over the dialogs of the built English module; the
 * others build small templates with Make and Item and add exact checks on alignment, order and
 * growth. Measuring and laying out use the same metrics object, so the widths compared agree. The
 * layout's items run parallel to the template's: index i in one is index i in the other.
 */
#include "platkit/XDialogLayout.h"

#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Quarn::DialogItemKind;
using Quarn::DialogItemTemplate;
using Quarn::DialogTemplate;
using M = XDialogMetrics;

namespace {

const IXTextMetrics& Metrics() {
    return XFontTextMetrics::Shared();
}

// Rounds up, since a fraction of a pixel over the width would already cut the text: 41.2 becomes
// 42.
int Width(const std::string& text) {
    return static_cast<int>(
        std::ceil(Metrics().MeasureWidth(Quarn::unistring::FromUTF8(text), XCharStyle())));
}

// What a person would see wrong in the laid-out dialog: an item outside it, two
// items on top of each other (a group box holds its members), a text cut off.
std::vector<std::string> Faults(const DialogTemplate& t, const XDialogLayout& layout) {
    std::vector<std::string> faults;
    const int lineHeight = static_cast<int>(std::ceil(Metrics().GetLineHeight(XCharStyle())));
    if (layout.width < static_cast<int>(t.width) || layout.height < static_cast<int>(t.height))
        faults.push_back("the dialog shrank below its template's size");
    const XDialogRect dialog{0, 0, layout.width, layout.height};
    for (size_t i = 0; i < t.items.size(); ++i) {
        const DialogItemTemplate& item = t.items[i];
        const XDialogItemPlace& place = layout.items[i];
        const std::string name = "item " + std::to_string(item.id);
        // Hidden items take part in no check, neither here nor as the second of a pair below.
        if (!item.visible) continue;
        const XDialogRect& r = place.rect;
        if (r.width <= 0 || r.height <= 0 || !dialog.Contains(r))
            faults.push_back(name + " lies outside the dialog: " + std::to_string(r.left) + "," +
                             std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
                             std::to_string(r.height));
        // Starting at i + 1 looks at each pair once, so an overlap is reported a single time.
        for (size_t j = i + 1; j < t.items.size(); ++j) {
            if (!t.items[j].visible || !r.Overlaps(layout.items[j].rect)) continue;
            // The group may come before or after its member in the template, so both directions
            // are tried; a partial overlap with a group is still a fault.
            const bool held = (item.kind == DialogItemKind::kGroup && r.Contains(layout.items[j].rect)) ||
                              (t.items[j].kind == DialogItemKind::kGroup && layout.items[j].rect.Contains(r));
            if (!held) faults.push_back(name + " overlaps item " + std::to_string(t.items[j].id));
        }
        const int text = Width(item.text);
        switch (item.kind) {
        case DialogItemKind::kStatic: {
            int widestWord = 0;
            // Splits at spaces. For "Find what:" the first search gives 4 and the word "Find"; the
            // next one, from 5, finds nothing, so min turns npos into the length 10 and the word
            // is "what:". Then a is 11 and the loop ends.
            for (size_t a = 0; a < item.text.size();) {
                const size_t b = std::min(item.text.find(' ', a), item.text.size());
                widestWord = std::max(widestWord, Width(item.text.substr(a, b - a)));
                a = b + 1;
            }
            // Division rounded up: a text 250 wide in a width of 100 needs (250 + 99) / 100 = 3
            // lines. This is a lower limit, as breaking at words can only need more. The inner max
            // keeps a zero width from dividing by zero.
            const int lines = std::max(1, (text + r.width - 1) / std::max(1, r.width));
            if (widestWord > r.width || r.height < lines * lineHeight)
                faults.push_back(name + "'s text is clipped");
            break;
        }
        case DialogItemKind::kCheckBox:
        case DialogItemKind::kRadio:
            // The mark shares the row with the text, so its width counts too.
            if (r.width < M::kMarkWidth + text || r.height < lineHeight)
                faults.push_back(name + "'s text is clipped");
            break;
        case DialogItemKind::kButton:
        case DialogItemKind::kDefaultButton:
        case DialogItemKind::kGroup:
            if (r.width < text || r.height < lineHeight) faults.push_back(name + "'s text is clipped");
            break;
        // The remaining kinds, such as edits and lists, are checked for place and overlap only.
        default:
            break;
        }
    }
    return faults;
}

DialogTemplate Make(uint32_t w, uint32_t h, std::vector<DialogItemTemplate> items) {
    DialogTemplate t;
    t.width = w;
    t.height = h;
    t.items = std::move(items);
    return t;
}

// The two flags after the zero are both set; the second is the one that makes an item visible.
DialogItemTemplate Item(uint32_t id, DialogItemKind kind, std::string text = {}) {
    return {id, kind, 0, true, true, text};
}

} // namespace

// Every dialog of the English module, as the program loads it, lays out readably.
TEST(XDialogLayout, EveryTemplateOfTheModuleFitsWithoutOverlapOrClipping) {
    const char* bin = std::getenv("OV_TEST_BIN_DIR");
    // Without the variable there is no module to check, so the test fails here rather than passing
    // emptily.
    ASSERT_NE(bin, nullptr);
    std::shared_ptr<const Quarn::ResourceModule> module;
    ASSERT_EQ(Quarn::ResourceModule::Load(
                  Quarn::UniversalPath::FromPlatform(std::string(bin) + "/English/OVRsrc.DLL"), module)
                  .GetError(),
              0);
    int seen = 0;
    // Template numbers are 16-bit, as the item and command numbers are.
    for (uint32_t id = 0; id <= 0xFFFF; ++id) {
        const std::string* data = module->Find(Quarn::ResourceModule::Kind::kTemplate, 0, id);
        if (!data) continue;
        SCOPED_TRACE("template " + std::to_string(id));
        DialogTemplate t;
        ASSERT_TRUE(DialogTemplate::Decode(*data, t));
        ++seen;
        const XDialogLayout layout = LayOutDialog(t, Metrics());
        for (const std::string& fault : Faults(t, layout))
            ADD_FAILURE() << fault;
    }
    // Guards the loop: with no template found it would have checked nothing and passed.
    EXPECT_GT(seen, 0);
}

TEST(XDialogLayout, LabelsStandBesideTheirFieldsInOneColumn) {
    const DialogTemplate t =
        Make(300, 120,
             {Item(10, DialogItemKind::kStatic, "Name:"), Item(11, DialogItemKind::kEdit),
              Item(12, DialogItemKind::kStatic, "Account password:"), Item(13, DialogItemKind::kCombo)});
    const XDialogLayout layout = LayOutDialog(t, Metrics());
    EXPECT_TRUE(Faults(t, layout).empty());
    // Each pair is a label's number and its field's; in both rows the label must end before the
    // field begins and stay within its height.
    for (auto [label, field] : {std::pair{10u, 11u}, std::pair{12u, 13u}}) {
        const XDialogRect& l = layout.Find(label)->rect;
        const XDialogRect& f = layout.Find(field)->rect;
        EXPECT_LE(l.right(), f.left);
        EXPECT_GE(l.top, f.top);
        EXPECT_LE(l.bottom(), f.bottom());
        EXPECT_EQ(f.right(), layout.width - M::kMargin);
    }
    EXPECT_EQ(layout.Find(11)->rect.left, layout.Find(13)->rect.left);
    EXPECT_LT(layout.Find(11)->rect.bottom(), layout.Find(13)->rect.top);
    EXPECT_FALSE(layout.grew);
}

TEST(XDialogLayout, RadiosStayTogetherInsideTheirGroupAndChecksTakeTheirOwnRows) {
    const DialogTemplate t =
        Make(300, 200,
             {Item(20, DialogItemKind::kGroup, "Direction"), Item(21, DialogItemKind::kRadio, "Up"),
              Item(22, DialogItemKind::kRadio, "Down"), Item(23, DialogItemKind::kCheckBox, "Match case"),
              Item(24, DialogItemKind::kCheckBox, "Wrap")});
    const XDialogLayout layout = LayOutDialog(t, Metrics());
    EXPECT_TRUE(Faults(t, layout).empty());
    const XDialogRect& group = layout.Find(20)->rect;
    const XDialogRect& up = layout.Find(21)->rect;
    const XDialogRect& down = layout.Find(22)->rect;
    EXPECT_TRUE(group.Contains(up) && group.Contains(down));
    EXPECT_EQ(up.left, down.left);
    // Radios stand closer than ordinary rows: at most half the row gap lies between them.
    EXPECT_LE(down.top - up.bottom(), M::kRowGap / 2);
    EXPECT_LE(group.bottom(), layout.Find(23)->rect.top);
    EXPECT_LT(layout.Find(23)->rect.bottom(), layout.Find(24)->rect.top);
}

TEST(XDialogLayout, EndingButtonsAndOkCancelFormTheBottomRowRightAligned) {
    // Cancel comes first in the template and Find Next stands between the fields: the layout must
    // pull Cancel into the bottom row with Replace All and OK, and leave Find Next in place.
    DialogTemplate t = Make(
        400, 160,
        {Item(2, DialogItemKind::kButton, "Cancel"), Item(30, DialogItemKind::kStatic, "Find what:"),
         Item(31, DialogItemKind::kEdit), Item(32, DialogItemKind::kButton, "Find Next"),
         Item(33, DialogItemKind::kCheckBox, "Match case"), Item(34, DialogItemKind::kButton, "Replace All"),
         Item(1, DialogItemKind::kDefaultButton, "OK")});
    // The hidden button is the last of the template; a layout that gave it room in the bottom row
    // would push OK off the right margin and fail the check below.
    t.items.push_back({35, DialogItemKind::kButton, 0, true, false, "Hidden"});
    const XDialogLayout layout = LayOutDialog(t, Metrics());
    EXPECT_TRUE(Faults(t, layout).empty());
    const int bottom = layout.height - M::kMargin;
    // Template order left to right, the last one against the right margin.
    const XDialogRect& cancel = layout.Find(2)->rect;
    const XDialogRect& replace = layout.Find(34)->rect;
    const XDialogRect& ok = layout.Find(1)->rect;
    for (const XDialogRect* r : {&cancel, &replace, &ok})
        EXPECT_EQ(r->bottom(), bottom);
    EXPECT_LT(cancel.right(), replace.left);
    EXPECT_LT(replace.right(), ok.left);
    EXPECT_EQ(ok.right(), layout.width - M::kMargin);
    EXPECT_TRUE(layout.Find(1)->isDefault);
    EXPECT_FALSE(layout.Find(2)->isDefault);
    // A button in the middle of the template stays where it stands.
    EXPECT_LT(layout.Find(32)->rect.bottom(), layout.Find(33)->rect.top);
    EXPECT_GT(layout.Find(32)->rect.top, layout.Find(31)->rect.top);
    EXPECT_FALSE(layout.Find(35)->visible);
}

TEST(XDialogLayout, ATooSmallTemplateGrowsTheDialogAndListsTakeTheSpareHeight) {
    const std::vector<DialogItemTemplate> items = {
        Item(40, DialogItemKind::kStatic, "A message long enough to need several lines in a narrow dialog."),
        Item(41, DialogItemKind::kCheckBox, "Remember this choice for every later file"),
        Item(42, DialogItemKind::kList),
        Item(43, DialogItemKind::kList),
        Item(1, DialogItemKind::kDefaultButton, "OK"),
        Item(2, DialogItemKind::kButton, "Cancel")};
    // Too small for the items in both directions, so width and height must both grow.
    const DialogTemplate small = Make(60, 40, items);
    const XDialogLayout grown = LayOutDialog(small, Metrics());
    EXPECT_TRUE(grown.grew);
    EXPECT_GT(grown.width, 60);
    EXPECT_GT(grown.height, 40);
    EXPECT_TRUE(Faults(small, grown).empty());

    // Starting from the grown size makes the spare height exactly 200, whatever the fonts measure;
    // the tolerance of 1 below allows for rounding.
    const DialogTemplate tall = Make(grown.width, grown.height + 200, items);
    const XDialogLayout roomy = LayOutDialog(tall, Metrics());
    EXPECT_FALSE(roomy.grew);
    EXPECT_TRUE(Faults(tall, roomy).empty());
    // The two lists share the extra 200 pixels; the other items keep their sizes.
    EXPECT_NEAR(roomy.Find(42)->rect.height - grown.Find(42)->rect.height, 100, 1);
    EXPECT_NEAR(roomy.Find(43)->rect.height - grown.Find(43)->rect.height, 100, 1);
    EXPECT_EQ(roomy.Find(41)->rect.height, grown.Find(41)->rect.height);
    EXPECT_EQ(roomy.Find(1)->rect.bottom(), roomy.height - M::kMargin);
}
