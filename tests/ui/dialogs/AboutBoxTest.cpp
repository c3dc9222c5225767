// The About box: its pages, and the system page's lines.
#include "ui/dialogs/DialogTestSupport.h"

#include "basekit/UniversalPath.h"
#include "ui/dialogs/AboutBox.h"

#include <cstdlib>
#include <locale>
#include <string>

using Quarn::unistring;

namespace {

/// Writes numbers as "8.192,0".
struct CommaDecimals : std::numpunct<char> {
    // These two overrides supply the marks that the comma locale puts into numbers; the classic
    // locale would give a point and no grouping.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the byte value 3, not the digit '3': digits are grouped in threes from the
    // right and the last size repeats, so 1234567 becomes 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

class AboutBoxTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        UseBuiltModule();
        facts.osVersion = "Linux 6.1.0";
        facts.osBuild = "#1 SMP";
        facts.productName = "Debian GNU/Linux 12";
        facts.architecture = "x86_64";
        // 8 shifted left by 30 is 8589934592 bytes; divided by 1048576 that is 8192, which the
        // memory line shows as 8.192,0.
        facts.memoryBytes = 8ull << 30;
        facts.memoryLoad = 37;
    }
    SystemFacts facts;
    // The locale owns the new facet and deletes it with its last copy, so nothing here frees it.
    const std::locale comma{std::locale::classic(), new CommaDecimals};
};

TEST_F(AboutBoxTest, SystemLinesAreFilledByTheirCode) {
    struct Case {
        unistring line;
        bool customMenus;
        unistring shown;
    };
    // The leading control code picks the facts and is left out of the result. Code 1 fills two %s
    // in order; code 4 takes the size, then the load, and turns %% into one %. Code 5 leaves its
    // %s standing, while code 7 fills it with nothing.
    const Case cases[] = {
        {u"\u0001System: %s (%s)", false, u"System: Linux 6.1.0 (#1 SMP)"},
        {u"\u0002On %s", false, u"On Debian GNU/Linux 12"},
        {u"\u0003Runs as %s", false, u"Runs as 64-bit (x86_64)"},
        {u"\u0004Memory: %s MB, %s%% in use", false, u"Memory: 8.192,0 MB, 37% in use"},
        {u"\u0006%s", false, u""},
        {u"\u0006%s", true, u"A custom menu set is in use."},
        {u"\u0005Left %s as it is", false, u"Left %s as it is"}, // a code of no facts
        {u"\u0007[%s]", false, u"[]"},
        {u"Plain text, 100%", false, u"Plain text, 100%"}, // no template
        {u"\u0001%n%d%s", false, u"%n%dLinux 6.1.0"},     // only %s is filled: nothing else is read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.ToUTF8());
        SystemFacts shown = facts;
        shown.customMenuSet = c.customMenus;
        EXPECT_EQ(FormatSystemInfoLine(c.line, shown, comma), c.shown);
    }
    // An architecture without a wording of its own appears unchanged, unlike x86_64, which gains
    // "64-bit".
    facts.architecture = "riscv64";
    EXPECT_EQ(FormatSystemInfoLine(u"\u0003%s", facts, comma), u"riscv64");
    EXPECT_EQ(FormatLocaleDecimal(8192, std::locale::classic()), u"8192.0");
    // 1234567.25 lies exactly between two one-decimal values; the tie goes to the even digit,
    // giving ,2 and not ,3.
    EXPECT_EQ(FormatLocaleDecimal(1234567.25, comma), u"1.234.567,2");
    // The text after the last line feed is not a line; without any there is none.
    EXPECT_EQ(FormatSystemInfoPage(u"\u0002%s\nA\nB", facts, comma), u"Debian GNU/Linux 12\nA\n");
    EXPECT_EQ(FormatSystemInfoPage(u"\u0002%s", facts, comma), u"");
}

/// Notes, as OK ends it, the page shown and which page buttons could be pressed.
class ProbedAbout : public CAboutDlog {
public:
    using CAboutDlog::CAboutDlog;
    // The page, text and buttons are read before the base call, while the dialog is still up.
    void OnOK() override {
        page = GetPage();
        text = GetDlgItemText(kTextItem);
        // This order fixes the order of the noted buttons, and the expected lists are compared in
        // the same order.
        for (int button : {kSystemPage, kCreditsPage, kMainPage})
            if (::IsWindowEnabled(GetDlgItem(button)->m_hWnd)) enabled.push_back(button);
        CAboutDlog::OnOK();
    }
    int page{0};
    unistring text;
    std::vector<int> enabled;
};

TEST_F(AboutBoxTest, OpensOnTheMainPageAndItsButtonsChangeIt) {
    struct Case {
        int pressed; // a page button, then OK (the default)
        int page;
        std::vector<int> enabled;
        const char16_t* shows;
    };
    // Pressing 1 is OK at once, so the first case sees the opening page. In each case the button
    // of the page shown is the one missing from the enabled list.
    const Case cases[] = {
        {1, CAboutDlog::kMainPage, {CAboutDlog::kSystemPage, CAboutDlog::kCreditsPage}, u"Version 14.0"},
        {CAboutDlog::kMainPage, CAboutDlog::kMainPage, {CAboutDlog::kSystemPage, CAboutDlog::kCreditsPage},
         u"Version 14.0"},
        {CAboutDlog::kCreditsPage, CAboutDlog::kCreditsPage, {CAboutDlog::kSystemPage, CAboutDlog::kMainPage},
         u"SQLite "},
        {CAboutDlog::kSystemPage, CAboutDlog::kSystemPage, {CAboutDlog::kCreditsPage, CAboutDlog::kMainPage},
         u"Memory: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed);
        Testing::ScriptedUser::Queue(Testing::Answer::Button(c.pressed));
        // A new dialog for each case: the list of enabled buttons is only ever appended to.
        ProbedAbout about(facts);
        EXPECT_EQ(about.DoModal(), IDOK);
        EXPECT_EQ(about.page, c.page);
        EXPECT_EQ(about.enabled, c.enabled);
        EXPECT_NE(about.text.find(c.shows), unistring::npos) << about.text.ToUTF8();
    }
}

} // namespace
