// The models of the small dialogs: the custom font size and the list message box.
#include "ui/dialogs/DialogTestSupport.h"

#include "basekit/UniversalPath.h"
#include "ui/dialogs/SmallDialogModels.h"

#include <cstdlib>
#include <string>

using Quarn::unistring;

namespace {

using SmallDialogModels = DialogTest::Fixture;

TEST_F(SmallDialogModels, AFontSizeOutsideOneToFiveHundredIsRefusedWithBothBounds) {
    const char* bin = std::getenv("OV_TEST_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    std::shared_ptr<const Quarn::ResourceModule> module;
    ASSERT_FALSE(Quarn::ResourceModule::Load(
                     Quarn::UniversalPath::FromPlatform(std::string(bin) + "/English/OVRsrc.DLL"), module)
                     .IsError());
    Quarn::ResourceModule::SetCurrent(module);
    int32_t size = 12;
    CustomFontSizeModel model(&size);
    struct Case {
        int32_t size;
        bool taken;
    };
    for (const Case c : {Case{0, false}, Case{501, false}, Case{1, true}, Case{500, true}, Case{-3, false}}) {
        SCOPED_TRACE(c.size);
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        EXPECT_EQ(model.SetSize(c.size), c.taken);
        ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + (c.taken ? 0 : 1));
        if (!c.taken) EXPECT_EQ(LastShown().shown.text, u"Please enter a number from 1 to 500.");
    }
    EXPECT_EQ(model.GetSize(), 500);
    EXPECT_EQ(size, 12); // nothing reaches the caller before Apply
    model.Apply();
    EXPECT_EQ(size, 500);
}

TEST_F(SmallDialogModels, TheListBoxSelectsItsItemsAndEnablesItsButtons) {
    const std::vector<unistring> items = {u"a", u"b", u"c"};
    GenericListMessageBoxModel model(u"Title", u"Pick", &items);
    model.SelectAll();
    model.SelectAll();
    EXPECT_EQ(model.GetSelection(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(model.GetItemText(-1), u"");
    EXPECT_EQ(model.GetItemText(3), u"");
    EXPECT_EQ(model.GetItemText(2), u"c");
    struct Case {
        int32_t selectable;
        bool whenSelectable, present;
        bool firstEnabled;
    };
    const Case cases[] = {{1, true, true, true}, {1, false, true, false}, {0, false, true, true}, {0, true, false, false}};
    for (const Case& c : cases) {
        model.SetSelectable(c.selectable);
        model.SetFirstButton(u"OK", c.whenSelectable, c.present);
        bool enabled = !c.firstEnabled;
        EXPECT_EQ(model.GetFirstButton(enabled), u"OK");
        EXPECT_EQ(enabled, c.firstEnabled);
    }
    model.SetSecondButton(u"Later", false);
    bool enabled = true;
    model.SetSelectable(1);
    model.GetSecondButton(enabled);
    EXPECT_FALSE(enabled);
    model.SetSelectable(0);
    model.GetSecondButton(enabled);
    EXPECT_TRUE(enabled); // without a list to pick from it always answers
}

} // namespace
