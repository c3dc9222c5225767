// The values about the program around a file that Get reads: each value id and
// what it answers here, asked of the file directly and through a calculation.
#include "AppFixture.h"

#include "app/ClientValues.h"
#include "app/OVAppFileUser.h"
#include "app/Preferences.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/WindowList.h"
#include "headless/HostState.h"
#include "ovengine/OVWindowModel.h"
#include "win/WinKeyState.h"

#include <functional>
#include <string>

namespace {

using Quarn::DBData;
using Quarn::unistring;

OVAppFileUser* FrontAppFile() {
    Quarn::OVWindowModel* front = GetFrontWindowModel();
    return front ? dynamic_cast<OVAppFileUser*>(&front->GetFileUser()) : nullptr;
}

bool IsNumber(const DBData& value, double number) {
    return !value.IsEmpty() && value.GetAsNumber() == number;
}
bool IsText(const DBData& value, const unistring& text) {
    return value.GetAsText() == text;
}

TEST_F(AppFixture, EachClientValueAnswersWhatTheProgramIsLikeNow) {
    struct Case {
        int id;
        const char16_t* word; // the word of Get that asks for it; none for ids no word names
        std::function<bool(const DBData&)> check;
    };
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontAppFile();
    ASSERT_NE(file, nullptr);
    // Shift and Control held; the screen as the harness gives it (1920 by 1080 at 96 dpi).
    Testing::KeyState::SetDown(VK_SHIFT);
    Testing::KeyState::SetDown(VK_CONTROL);
    const auto positive = [](const DBData& v) { return !v.IsEmpty() && v.GetAsNumber() > 0; };
    const Case cases[] = {
        {kClientNetworkState, nullptr, [](auto& v) { return IsNumber(v, 0); }},
        {kClientPageNumber, u"PageNumber", [](auto& v) { return IsNumber(v, 0); }}, // browse mode
        {kClientPrinterName, u"PrinterName", [](auto& v) { return !v.GetAsText().empty(); }},
        {kClientScreenDepth, u"ScreenDepth", [](auto& v) { return IsNumber(v, 32); }},
        {kClientScreenHeight, u"ScreenHeight", [](auto& v) { return IsNumber(v, 1080); }},
        {kClientScreenWidth, u"ScreenWidth", [](auto& v) { return IsNumber(v, 1920); }},
        {kClientSystemVersion, u"SystemVersion", [](auto& v) { return v.GetAsText().rfind(u"Linux ", 0) == 0; }},
        {kClientModifierKeys, u"ModifierKeys", [](auto& v) { return IsNumber(v, 1 + 4); }},
        {kClientNetworkAddress, nullptr, [](auto& v) { return IsText(v, u""); }},
        {kClientHighContrastOn, u"HighContrastOn", [](auto& v) { return IsNumber(v, 0); }},
        {kClientHighContrastScheme, u"HighContrastScheme", [](auto& v) { return IsText(v, u""); }},
        {kClientMainWindowHeight, u"MainWindowHeight", positive},
        {kClientMainWindowWidth, u"MainWindowWidth", positive},
        {kClientContentHeight, u"WindowContentHeight", positive},
        {kClientContentWidth, u"WindowContentWidth", positive},
        {kClientWindowZoom, u"WindowZoom", [](auto& v) { return IsText(v, u"100"); }},
        // No keystroke trigger runs: both are empty.
        {kClientKeystrokeModifiers, u"KeystrokeModifiers", [](auto& v) { return v.IsEmpty(); }},
        {kClientKeystroke, u"Keystroke", [](auto& v) { return v.IsEmpty(); }},
        {kClientScreenScale, u"ScreenScale", [](auto& v) { return IsNumber(v, 1); }},
        // An id the program does not know goes to the engine, which keeps none.
        {4242, nullptr, [](auto& v) { return v.IsEmpty(); }},
    };
    Quarn::DBTableAliasCatalog& aliases = file->GetTableAliasCatalog();
    Quarn::KTSerialKey<9> alias;
    ASSERT_TRUE(aliases.GetKeyByName(u"Contacts", alias));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        DBData value;
        ASSERT_FALSE(file->GetValue(c.id, value).IsError());
        EXPECT_TRUE(c.check(value)) << value.GetAsText().ToUTF8();
        if (!c.word) continue;
        // The same through Get in a calculation of the file.
        Quarn::DBCalcFormula formula;
        ASSERT_FALSE(formula.Set(Quarn::DBCalcScan("en", &aliases), u"Get ( " + unistring(c.word) + u" )", alias, 0)
                         .IsError());
        Quarn::DBCalcContext context;
        context.fileUser = file;
        context.tableAliasKey = alias;
        DBData calculated;
        ASSERT_FALSE(formula.Evaluate(context, calculated).IsError());
        EXPECT_EQ(calculated.GetAsText(), value.GetAsText());
    }
    Testing::KeyState::Reset();

    // The zoom carries an asterisk while windows scale to the screen.
    AppPreferences record = CurrentAppPreferences();
    record.flags |= kPrefWindowOperations;
    ASSERT_TRUE(StoreAppPreferences(record, CurrentSeparatePreference()));
    DBData zoom;
    ASSERT_FALSE(file->GetValue(kClientWindowZoom, zoom).IsError());
    EXPECT_EQ(zoom.GetAsText(), u"100*");
}

} // namespace
