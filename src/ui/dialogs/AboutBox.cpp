/*
 * Shows a modal about box whose three pages share one text item. ShowAboutBox gathers the
 * machine's facts before the dialog opens, so the system page shows the values of that moment.
 * PageText loads the page's text block and fills in the version, the library list or the facts; on
 * the system page the first character of a line selects the fact. A page number serves at once as
 * button id, resource index and value of mPage, so the three must stay in step.
 */
#include "ui/dialogs/AboutBox.h"

#include "basekit/ApplicationInfo.h"
#include "basekit/Machine.h"
#include "basekit/Unicode.h"
#include "dbcore/DBResource.h"
#include "dbcore/StorageLibraries.h"
#include "viewkit/GraphicsLibraries.h"

#include <climits>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int32_t kTexts = 329;
constexpr int32_t kCustomMenuNote = 1498;
constexpr int32_t k32BitText = 1014, k64BitText = 1015;
/// The longest template a line may hold.
constexpr size_t kLongestTemplate = 127;

Quarn::unistring U(const std::string& text) {
    return Quarn::unistring::FromUTF8(text);
}

/// Fills the "%s" of a template in order; a "%s" past the facts stays empty.
Quarn::unistring Fill(const Quarn::unistring& format, const std::vector<Quarn::unistring>& facts) {
    // The output is built in one pass and inserted facts are not scanned again, so a "%s" inside a
    // fact stays literal. With the facts A and B, "%s (%s) 100%%" becomes "A (B) 100%"; with A
    // alone it becomes "A () 100%".
    Quarn::unistring out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            if (next < facts.size()) out += facts[next];
            ++next;
            ++i;
        } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

Quarn::unistring LibraryLines() {
    std::vector<Quarn::LibraryVersion> libraries = Quarn::Machine::GetLibraryVersions();
    for (auto more : {Quarn::GetStorageLibraryVersions(), igGetGraphicsLibraryVersions()})
        libraries.insert(libraries.end(), more.begin(), more.end());
    Quarn::unistring lines;
    // Each library takes one line, the last one ending in a line feed too.
    for (const Quarn::LibraryVersion& library : libraries) lines += U(library.name + " " + library.version + "\n");
    return lines;
}

} // namespace

SystemFacts SystemFacts::Gather(bool customMenuSet) {
    SystemFacts facts;
    facts.osVersion = Quarn::Machine::GetOSShortVersion();
    facts.osBuild = Quarn::Machine::GetOSBuildNumber();
    facts.productName = Quarn::Machine::GetOSProductName();
    facts.architecture = Quarn::Machine::GetAppArchitecture();
    facts.memoryBytes = Quarn::Machine::GetPhysicalMemoryBytes();
    facts.memoryLoad = Quarn::Machine::GetMemoryLoad();
    facts.customMenuSet = customMenuSet;
    return facts;
}

// Rounds to one decimal, then rebuilds the number with the locale's separators. With groups of
// three, a comma and a point, 16384 is written as "16384.0" and comes out as "16,384.0".
Quarn::unistring FormatLocaleDecimal(double value, const std::locale& locale) {
    char written[64];
    std::snprintf(written, sizeof written, "%.1f", value);
    const std::string text = written;
    const auto& punct = std::use_facet<std::numpunct<char>>(locale);
    const size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    std::string sign;
    // The sign is set aside so that it is not counted as a digit; otherwise -123 would become
    // "-,123".
    if (!whole.empty() && whole[0] == '-') {
        sign = "-";
        whole.erase(0, 1);
    }
    // Groups from the right, their sizes as the locale gives them; the last size repeats.
    const std::string grouping = punct.grouping();
    std::string grouped;
    size_t group = 0, inGroup = 0;
    for (size_t i = whole.size(); i-- > 0;) {
        // Group sizes are stored as char values, not as digits. An empty grouping gives 0, which
        // means no separators, and CHAR_MAX ends the grouping for the remaining digits.
        const int size = group < grouping.size() ? int(grouping[group]) : grouping.empty() ? 0 : int(grouping.back());
        // The separator goes in only when another digit follows, so none can lead the number. With
        // sizes 3 then 2, 1234567 becomes "12,34,567": the first full group moves on to size 2,
        // which then repeats.
        if (size > 0 && size < CHAR_MAX && inGroup == size_t(size)) {
            grouped.insert(grouped.begin(), punct.thousands_sep());
            inGroup = 0;
            if (group + 1 < grouping.size()) ++group;
        }
        grouped.insert(grouped.begin(), whole[i]);
        ++inGroup;
    }
    std::string out = sign + grouped;
    if (!fraction.empty()) out += punct.decimal_point() + fraction;
    return U(out);
}

Quarn::unistring FormatSystemInfoLine(const Quarn::unistring& line, const SystemFacts& facts,
                                      const std::locale& locale) {
    // Characters below 8 are codes and are cut off before output. Ordinary text, a tab (9)
    // included, starts higher and passes unchanged, with its "%" signs untouched.
    if (line.empty() || line[0] >= 8) return line;
    const int code = int(line[0]);
    const Quarn::unistring format = line.substr(1, kLongestTemplate);
    switch (code) {
    case 1:
        return Fill(format, {U(facts.osVersion), U(facts.osBuild)});
    case 2:
        return Fill(format, {U(facts.productName)});
    case 3: {
        // Two known architectures get a worded text from the resources; any other name is shown as
        // the machine reports it.
        Quarn::unistring name = U(facts.architecture);
        if (facts.architecture == "i386")
            name = Quarn::DBResource::GetResourceString(0, k32BitText);
        else if (facts.architecture == "x86_64")
            name = Quarn::DBResource::GetResourceString(0, k64BitText);
        return Fill(format, {name});
    }
    case 4: {
        const Quarn::unistring load = U(std::to_string(facts.memoryLoad));
        // Bytes become units of 1048576, so 17179869184 gives 16384.0 before the locale's
        // separators are applied. The order of the facts must match the "%s" order in the
        // template.
        return Fill(format, {FormatLocaleDecimal(double(facts.memoryBytes) / 1048576.0, locale), load});
    }
    case 6:
        // When no custom menu is set the fact is empty, so the "%s" vanishes but the line itself
        // remains.
        return Fill(format, {facts.customMenuSet ? Quarn::DBResource::GetResourceString(kTexts, kCustomMenuNote)
                                                 : Quarn::unistring()});
    case 7:
        return Fill(format, {Quarn::unistring()});
    // Codes 0 and 5 have no fact: the code is dropped and the rest is returned without filling.
    default:
        return format;
    }
}

Quarn::unistring FormatSystemInfoPage(const Quarn::unistring& templates, const SystemFacts& facts,
                                      const std::locale& locale) {
    Quarn::unistring page;
    size_t start = 0;
    // A line counts once its line feed is found, so the last template line needs one too: "a\nb"
    // yields just "a\n". Empty lines are kept.
    for (size_t end = templates.find(u'\n'); end != Quarn::unistring::npos; end = templates.find(u'\n', start)) {
        page += FormatSystemInfoLine(templates.substr(start, end - start), facts, locale);
        page += u'\n';
        start = end + 1;
    }
    return page;
}

CAboutDlog::CAboutDlog(SystemFacts facts, CWnd* parent) : COVDialog(kTemplate, nullptr, parent), mFacts(std::move(facts)) {}

Quarn::unistring CAboutDlog::PageText(int page) const {
    const Quarn::unistring block = Quarn::DBResource::GetResourceString(kTextBlocks, page);
    switch (page) {
    case kMainPage:
        return Quarn::Unicode::ParamText(block, Quarn::ApplicationInfo::GetInstance().GetVersionText());
    case kCreditsPage:
        return Quarn::Unicode::ParamText(block, LibraryLines());
    case kSystemPage: {
        // The classic locale is set first so that it remains in force when constructing the user's
        // locale throws.
        std::locale user = std::locale::classic();
        try {
            user = std::locale("");
        } catch (const std::runtime_error&) {
            // A locale the system does not have: the program's own way of writing numbers.
        }
        return FormatSystemInfoPage(block, mFacts, user);
    }
    default:
        return {};
    }
}

BOOL CAboutDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    // The page is set before the loop because the loop compares with it: the shown page's button
    // is disabled and the other two are enabled.
    mPage = kMainPage;
    for (int page : {kSystemPage, kCreditsPage, kMainPage}) EnableCtl(page, page != mPage);
    SetDlgItemText(kTextItem, PageText(mPage));
    return result;
}

// The focus moves to OK before the chosen page's button is disabled, since a disabled control
// would otherwise keep the keyboard. This happens even when the page is already shown, and only
// then does the method return early.
void CAboutDlog::ShowPage(int page) {
    // OK stays the button that Return presses, and takes the keyboard back.
    SetDefaultButton(IDOK);
    GotoDlgCtrl(IDOK);
    if (page == mPage) return;
    // The old button is enabled while mPage still names it; updating mPage first would leave that
    // button disabled.
    EnableCtl(mPage, true);
    EnableCtl(page, false);
    mPage = page;
    SetDlgItemText(kTextItem, PageText(page));
}

BOOL CAboutDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // A click, or the page's key (an accelerator, code 1).
    const UINT code = HIWORD(wParam);
    // Other notifications from these buttons, and all other controls, OK among them, go to the
    // base class.
    if ((code == BN_CLICKED || code == 1) && (id == kSystemPage || id == kCreditsPage || id == kMainPage)) {
        ShowPage(id);
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void ShowAboutBox(bool customMenuSet) {
    CAboutDlog dialog(SystemFacts::Gather(customMenuSet));
    dialog.DoModal();
}
