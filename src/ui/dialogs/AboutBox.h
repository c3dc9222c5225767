#pragma once

// The About box: three pages chosen by three buttons, the program's version
// (the main page, shown first), the credits with the libraries the program
// runs on, and the system it runs on. The pages' texts are resources; the
// system page's lines are templates that the machine's facts fill.

#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <locale>
#include <string>
#include <vector>

/// The machine's facts the system page shows, gathered once per opening.
struct SystemFacts {
    std::string osVersion;     // code 1, with the build
    std::string osBuild;
    std::string productName;   // code 2
    std::string architecture;  // code 3: "i386", "x86_64" or another name
    uint64_t memoryBytes{0};   // code 4, with the load in percent
    int32_t memoryLoad{0};
    bool customMenuSet{false}; // code 6
    static SystemFacts Gather(bool customMenuSet);
};

/// A number written as "%.1f" writes it, with the locale's decimal point and
/// grouping of the whole part.
Quarn::unistring FormatLocaleDecimal(double value, const std::locale& locale);
/// One line of the system page: `line` starts with the information code
/// (below 8) and the rest is its template, whose "%s" take the code's facts
/// in order ("%%" is a percent sign; any other "%" stays as written). A code
/// of no facts gives the template unchanged; a line whose first character is
/// 8 or more is no template and comes back as it is.
Quarn::unistring FormatSystemInfoLine(const Quarn::unistring& line, const SystemFacts& facts,
                                      const std::locale& locale);
/// The system page: the lines of the template text (separated by line feeds;
/// what follows the last line feed is not a line), each formatted.
Quarn::unistring FormatSystemInfoPage(const Quarn::unistring& templates, const SystemFacts& facts,
                                      const std::locale& locale);

class CAboutDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 1129;
    static constexpr int kTextItem = 26000;
    static constexpr int kSystemPage = 26101, kCreditsPage = 26102, kMainPage = 26103;
    /// The pages' texts: strings of this group, numbered as their buttons.
    static constexpr int32_t kTextBlocks = 26100;

    explicit CAboutDlog(SystemFacts facts, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int GetPage() const { return mPage; }
    /// The text a page shows.
    Quarn::unistring PageText(int page) const;

private:
    void ShowPage(int page);

    SystemFacts mFacts;
    int mPage{kMainPage};
};

/// Help > About: the box on its main page.
void ShowAboutBox(bool customMenuSet);
