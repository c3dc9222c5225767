// Tab controls in the engine: the tab layout through a text metric, the
// panel in front and switching it through the active object, and what the
// control and its panels keep in their records.
#include "EntrySession.h"
#include "SolutionFixture.h"

#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TabLayoutObject.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace OVTest;
using Panel = TabLayoutObject::Panel;

/// Widths by label, 0 for a label it does not know.
class FixedMetric : public TabLayoutObject::IPanelTextMetric {
public:
    explicit FixedMetric(std::map<std::u16string, double> widths) : mWidths(std::move(widths)) {}
    Coord GetPanelTextWidth(const Panel& panel) override {
        const auto found = mWidths.find(panel.GetLabel());
        return found == mWidths.end() ? 0 : found->second;
    }

private:
    std::map<std::u16string, double> mWidths;
};

// The store owns the control and the panels; the pointers beside it are borrowed and last only as
// long as the store. The panels are tied to the control by their parent key, and they share its
// bounds because they lie on top of each other.
struct Tabs {
    LayoutObjectStore store;
    TabLayoutObject* control{nullptr};
    std::vector<Panel*> panels;

    explicit Tabs(std::vector<std::u16string> labels, double width = 300) {
        // The control goes in first because each panel below takes its key as parent. The cast to
        // a reference throws if the factory hands back another type, so the pointer is not null
        // once the constructor is through.
        control = &dynamic_cast<TabLayoutObject&>(store.Add(LayoutObjectFactory::Create(LayoutObject::kTabControlObject)));
        // The control starts at 10, yet the tests expect the first tab at 0: tab positions are
        // measured from the control's left edge, not from the layout's.
        control->SetBounds({10, 10, width, 120});
        for (const std::u16string& label : labels) {
            auto& panel = dynamic_cast<Panel&>(store.Add(LayoutObjectFactory::Create(LayoutObject::kTabPanelObject)));
            panel.SetParentKey(control->GetKey());
            panel.SetBounds(control->GetBounds());
            panel.SetText(label);
            panels.push_back(&panel);
        }
    }
};

TEST(TabLayoutObject, LaysTabsOutFromTheLeftAndNarrowsThemToFit) {
    // The text width is rounded up to whole units before the room of 24 is added: 39.2 becomes 40
    // and gives 64, an empty text gives 24. Together that is 88, which fits in 300; in 44 the
    // factor is 44 / 88, giving 32 and 12. The right corner is flagged only in the second case,
    // where the last tab ends at the control's edge.
    const struct {
        double controlWidth;
        std::vector<double> lefts, widths;
        std::vector<uint8_t> corners;
    } cases[] = {
        // Text + 24 each; the first tab starts at the left edge.
        {300, {0, 64}, {64, 24}, {Panel::kSquareTopLeftCorner, 0}},
        // 88 together in 44: each halved; the last reaches the right edge.
        {44, {0, 32}, {32, 12}, {Panel::kSquareTopLeftCorner, Panel::kSquareTopRightCorner}},
    };
    for (const auto& c : cases) {
        Tabs tabs({u"Notes", u"Web"}, c.controlWidth);
        FixedMetric metric({{u"Notes", 39.2}, {u"Web", 0}});
        tabs.control->LayoutPanels(tabs.store, metric, 11.2, 2.9);
        // 11.2 and 2.9 make 14.1, which comes out as 15 whole units, with padding above and below.
        EXPECT_DOUBLE_EQ(tabs.control->GetTabStripHeight(), 15 + 2 * TabLayoutObject::kTabTextPaddingY);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_DOUBLE_EQ(tabs.panels[i]->GetTabLeft(), c.lefts[i]) << c.controlWidth << " tab " << i;
            EXPECT_DOUBLE_EQ(tabs.panels[i]->GetTabWidth(), c.widths[i]) << c.controlWidth << " tab " << i;
            EXPECT_EQ(tabs.panels[i]->GetCornerFlags(), c.corners[i]) << c.controlWidth << " tab " << i;
        }
    }
    // A control without panels must pass through the layout unharmed, and its text counts as
    // constant because no panel contradicts that.
    Tabs none({});
    FixedMetric metric({});
    none.control->LayoutPanels(none.store, metric, 10, 3);
    EXPECT_TRUE(none.control->GetPanels(none.store).empty());
    EXPECT_TRUE(none.control->IsAllPanelTextConstant(none.store));
}

// The width rule, shared widths and the justification decide each tab's
// place: labels 64, 24 and 100 wide with their room, on a control of 300.
TEST(TabLayoutObject, TabsTakeTheirWidthRuleSharedWidthsAndJustification) {
    using T = TabLayoutObject;
    // Label widths add up to 64 + 24 + 100 = 188, leaving 112 of the 300. Centred tabs start at
    // half of that, 56, and right-aligned ones at 112. Full justification scales by 300 / 188,
    // about 102.1, 38.3 and 159.6, which become 102, 38 and 160 and fill the control exactly.
    // Sharing gives all tabs the widest result, 100. A minimum of 50 lifts only the 24, and a
    // fixed width of 0 falls back to 24.
    const struct {
        const char* what;
        int16_t style, modifier;
        bool shared;
        int32_t justification;
        std::vector<double> lefts, widths;
    } cases[] = {
        {"label width", T::kLabelWidth, 0, false, T::kJustifyLeft, {0, 64, 88}, {64, 24, 100}},
        {"label width, shared", T::kLabelWidth, 0, true, T::kJustifyLeft, {0, 100, 200}, {100, 100, 100}},
        {"label plus 10", T::kLabelWidthPlus, 10, false, T::kJustifyLeft, {0, 74, 108}, {74, 34, 110}},
        {"same width", T::kSameWidth, 0, false, T::kJustifyLeft, {0, 100, 200}, {100, 100, 100}},
        {"at least 50", T::kMinimumWidth, 50, false, T::kJustifyLeft, {0, 64, 114}, {64, 50, 100}},
        {"at least 50, shared", T::kMinimumWidth, 50, true, T::kJustifyLeft, {0, 100, 200}, {100, 100, 100}},
        {"fixed 50", T::kFixedWidth, 50, false, T::kJustifyLeft, {0, 50, 100}, {50, 50, 50}},
        {"fixed 0 keeps a tab to click", T::kFixedWidth, 0, false, T::kJustifyLeft, {0, 24, 48}, {24, 24, 24}},
        {"centred", T::kLabelWidth, 0, false, T::kJustifyCenter, {56, 120, 144}, {64, 24, 100}},
        {"right", T::kLabelWidth, 0, false, T::kJustifyRight, {112, 176, 200}, {64, 24, 100}},
        {"full", T::kLabelWidth, 0, false, T::kJustifyFull, {0, 102, 140}, {102, 38, 160}},
    };
    for (const auto& c : cases) {
        Tabs tabs({u"Notes", u"Web", u"Addresses"});
        tabs.control->SetTabWidthStyle(c.style);
        tabs.control->SetTabWidthModifier(c.modifier);
        tabs.control->SetTabFlag(T::kShareTabWidthsFlag, c.shared);
        // The justification is not one of the tab settings; the layout takes it from the text
        // alignment in the control's own style, so it has to be set before LayoutPanels runs.
        tabs.control->EditOwnStyle().Set(OVStyle::kTextAlign, c.justification);
        FixedMetric metric({{u"Notes", 39.2}, {u"Web", 0}, {u"Addresses", 76}});
        tabs.control->LayoutPanels(tabs.store, metric, 11.2, 2.9);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(tabs.panels[i]->GetTabLeft(), c.lefts[i]) << c.what << " tab " << i;
            EXPECT_DOUBLE_EQ(tabs.panels[i]->GetTabWidth(), c.widths[i]) << c.what << " tab " << i;
        }
    }
}

TEST(TabLayoutObject, TheFirstPanelIsInFrontUntilAnotherIsMadeActive) {
    Tabs tabs({u"Notes", u"Web"});
    EXPECT_TRUE(tabs.panels[0]->IsActivePanel(tabs.store));
    EXPECT_FALSE(tabs.panels[1]->IsActivePanel(tabs.store));
    // Making one panel active is enough to put the other behind; nothing has to be switched off
    // separately.
    ASSERT_TRUE(tabs.panels[1]->MakePanelActive(tabs.store));
    EXPECT_FALSE(tabs.panels[0]->IsActivePanel(tabs.store));
    EXPECT_TRUE(tabs.panels[1]->IsActivePanel(tabs.store));

    // This panel was neither added to the store nor given a parent, so there is no control in
    // which it could come to the front.
    Panel loose;
    EXPECT_FALSE(loose.MakePanelActive(tabs.store)) << "a panel outside any control";
    EXPECT_FALSE(loose.IsActivePanel(tabs.store));
    // A label that shows a field's value differs by record.
    tabs.panels[1]->SetText(u"<<City>>");
    // One such label is enough: "Notes" on the first panel is still constant, but the answer
    // covers the panels together.
    EXPECT_FALSE(tabs.control->IsAllPanelTextConstant(tabs.store));
}

TEST(TabLayoutObject, ControlAndPanelsKeepTheirTabsInTheirRecords) {
    Tabs tabs({u"Notes"});
    FixedMetric metric({{u"Notes", 40}});
    tabs.control->LayoutPanels(tabs.store, metric, 12, 3);
    // Set after the layout, so the record has to carry both the results of LayoutPanels and a flag
    // set by hand.
    tabs.panels[0]->SetPanelFlag(Panel::kNoSharedBlockViewsFlag, true);
    std::unique_ptr<LayoutObject> control = LayoutObjectFactory::Create(LayoutObject::kTabControlObject);
    ASSERT_FALSE(control->SetFromRecordBytes(tabs.control->GetRecordBytes()).IsError());
    EXPECT_DOUBLE_EQ(dynamic_cast<TabLayoutObject&>(*control).GetTabStripHeight(), tabs.control->GetTabStripHeight());
    std::unique_ptr<LayoutObject> read = LayoutObjectFactory::Create(LayoutObject::kTabPanelObject);
    ASSERT_FALSE(read->SetFromRecordBytes(tabs.panels[0]->GetRecordBytes()).IsError());
    const auto& panel = dynamic_cast<Panel&>(*read);
    // The text width of 40 plus the room of 24, read back from the record without laying out
    // again.
    EXPECT_DOUBLE_EQ(panel.GetTabWidth(), 64);
    EXPECT_EQ(panel.GetCornerFlags(), Panel::kSquareTopLeftCorner);
    EXPECT_TRUE(panel.HasPanelFlag(Panel::kNoSharedBlockViewsFlag));
    EXPECT_EQ(panel.GetLabel(), u"Notes");
    // The tab's data close the record: a record cut short in them is
    // damaged, not half read.
    const std::string bytes = tabs.panels[0]->GetRecordBytes();
    // The tab's data take the last nine bytes of the record. Cutting off three ends the record
    // inside them, while cutting off all nine leaves what an older record holds. A change to what
    // a panel stores at its end has to be followed here.
    constexpr size_t kPanelBytes = 2 + 2 + 1 + 4;
    EXPECT_TRUE(LayoutObjectFactory::Create(LayoutObject::kTabPanelObject)
                    ->SetFromRecordBytes(bytes.substr(0, bytes.size() - 3))
                    .IsError());
    // An older record, without them, reads whole with the tab still to lay out.
    for (const uint8_t version : {10, 12}) {
        std::string older = bytes.substr(0, bytes.size() - kPanelBytes);
        // The first byte is the record's version. It has to be lowered along with the cut, since
        // it tells the reader not to expect the tab's data; under the current version a record
        // that ends too soon is an error.
        older[0] = char(version);
        std::unique_ptr<LayoutObject> old = LayoutObjectFactory::Create(LayoutObject::kTabPanelObject);
        ASSERT_FALSE(old->SetFromRecordBytes(older).IsError()) << int(version);
        EXPECT_EQ(dynamic_cast<Panel&>(*old).GetTabWidth().Value(), 0) << int(version);
        EXPECT_EQ(old->GetText(), u"Notes") << int(version);
    }
}

TEST(TabLayoutObject, TheDefaultPanelShowsFirstAndTheTabSettingsKeepInTheRecord) {
    Tabs tabs({u"Home", u"Work"});
    EXPECT_EQ(tabs.control->GetDefaultPanel(tabs.store), tabs.panels[0]) << "none chosen: the first";
    ASSERT_TRUE(tabs.control->MakePanelDefault(tabs.store, *tabs.panels[1]));
    // No window has switched panels yet, so the visible one follows the default just chosen.
    EXPECT_EQ(tabs.store.GetVisiblePanel(*tabs.control), tabs.panels[1]) << "until the window shows another";
    // The control is in the store but is not one of its own panels, so the call refuses it.
    EXPECT_FALSE(tabs.control->MakePanelDefault(tabs.store, *tabs.control)) << "no panel of its own";
    tabs.control->SetTabWidthStyle(3);
    tabs.control->SetTabWidthUnits(1);
    // Two different bytes, so that a record written and read in different byte orders would show
    // up.
    tabs.control->SetTabWidthModifier(0x1234);
    tabs.control->SetTabFlag(0x100, true);

    const std::string bytes = tabs.control->GetRecordBytes();
    auto read = std::unique_ptr<TabLayoutObject>(new TabLayoutObject);
    ASSERT_FALSE(read->SetFromRecordBytes(bytes).IsError());
    EXPECT_EQ(read->GetTabWidthStyle(), 3);
    EXPECT_EQ(read->GetTabWidthUnits(), 1);
    EXPECT_EQ(read->GetTabWidthModifier(), 0x1234);
    EXPECT_EQ(read->GetTabFlags(), 0x100);

    // A record from before the settings (version 19) lacks their bytes and
    // reads whole, with the defaults: the first panel shows first.
    std::string settings{'\x00', '\x03', '\x00', '\x01', '\x12', '\x34', '\x01', '\x00'};
    // Appends the default panel's key as eight bytes, highest first, after the style, units,
    // modifier and flags of two bytes each. The string then equals the sixteen bytes the settings
    // take up in the record, zero bytes included, because it was built from a list of characters
    // and not from a C string.
    for (int shift = 56; shift >= 0; shift -= 8)
        settings.push_back(char(tabs.panels[1]->GetKey().GetValue() >> shift & 0xFF));
    // Finding the settings by their content spares the test a fixed offset, but ties it to their
    // order and sizes: if either changes, the search fails here first.
    const size_t at = bytes.find(settings);
    ASSERT_NE(at, std::string::npos);
    std::string older = bytes;
    older.erase(at, settings.size());
    // Without the lower version the reader would still look for the sixteen bytes just taken out.
    older[0] = char(19);
    auto old = std::unique_ptr<TabLayoutObject>(new TabLayoutObject);
    ASSERT_FALSE(old->SetFromRecordBytes(older).IsError());
    EXPECT_EQ(old->GetTabWidthStyle(), 0);
    EXPECT_EQ(old->GetTabWidthModifier(), 0);
    EXPECT_EQ(old->GetTabFlags(), 0);
    // The version byte stays current and only five of the sixteen bytes are left, so the record
    // ends in the middle of the modifier.
    EXPECT_TRUE(LayoutObjectFactory::Create(LayoutObject::kTabControlObject)
                    ->SetFromRecordBytes(bytes.substr(0, at + 5))
                    .IsError())
        << "cut short in the settings";
}

/// Counts the panel switches the engine reports.
class SwitchCounter : public ActiveObjectBase {
public:
    using ActiveObjectBase::ActiveObjectBase;
    // Only counts, so a test can tell a real switch from a selection that changed nothing.
    void OnSwitchPanel() override { ++switches; }
    int switches{0};
};

class TabSelectTest : public SolutionTest<EntrySession<SwitchCounter>> {
protected:
    // The base class has to run first, because it builds and opens the file the window is made
    // for. The control and its panels are then added to the layout in that window, so the stored
    // file does not contain them.
    void SetUp() override {
        SolutionTest::SetUp();
        window = session.OpenWindow(*fileUser, false, true);
        ASSERT_NE(window, nullptr);
        OVLayout& layout = *window->GetLayout();
        control = layout.AddObject(LayoutObject::kTabControlObject, {300, 20, 200, 100});
        // A reference to the pointer, so that the loop fills the fixture's own array.
        for (LayoutObject*& panel : panels) {
            panel = layout.AddObject(LayoutObject::kTabPanelObject, {300, 20, 200, 100});
            panel->SetParentKey(control->GetKey());
        }
    }
    // The cast succeeds only because the fixture's session is set up with SwitchCounter; with
    // another active object it would throw.
    SwitchCounter& Active() const { return dynamic_cast<SwitchCounter&>(*window->GetActiveObject()); }
    bool InFront(int i) const {
        return dynamic_cast<Panel&>(*panels[i]).IsActivePanel(window->GetLayout()->GetObjectStore());
    }

    OVWindowModel* window{nullptr};
    LayoutObject* control{nullptr};
    LayoutObject* panels[2]{};
};

TEST_F(TabSelectTest, EnteringAPanelBringsItInFrontOnce) {
    // Goes through the window and not through SelectPanel, so entering a panel by its key is shown
    // to bring it to the front as well.
    ASSERT_FALSE(window->GotoObject(panels[1]->GetKey(), 1, KTSerialKey<9>(), nullptr, nullptr, 0).IsError());
    EXPECT_TRUE(InFront(1));
    EXPECT_FALSE(InFront(0));
    EXPECT_EQ(Active().switches, 1);
    EXPECT_EQ(Active().GetSelectedPanelKey(), panels[1]->GetKey());
    // The panel in front already: nothing switches.
    EXPECT_FALSE(Active().SelectPanel(panels[1]->GetKey()).IsError());
    // Still 1: selecting the front panel succeeds but reports no switch.
    EXPECT_EQ(Active().switches, 1);
    // The control's key exists in the layout but does not name a panel. The call answers with an
    // error and leaves the second panel in front.
    EXPECT_EQ(Active().SelectPanel(control->GetKey()), DBError::kDataMissing) << "no panel";
    EXPECT_TRUE(InFront(1));
}

} // namespace
