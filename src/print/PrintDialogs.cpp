#include "print/PrintDialogs.h"

#include "app/OVAppFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XSound.h"
#include "print/PrintMode.h"
#include "print/PrintSettings.h"
#include "print/ProDocPrintJob.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/FileChoosers.h"

#include <charconv>
#include <string>
#include <vector>

int sPrintDialogNestCount = 0;
int sPageSetupNestCount = 0;

namespace {

constexpr UINT kPrintTemplate = 1538;

class CDocPrintDlog : public COVDialog {
public:
    enum : int {
        kAllItem = 1056,
        kRangeItem = 1058,
        kFromItem = 1152,
        kToItem = 1153,
        kCopiesItem = 1154,
        kCollateItem = 1041,
        kToFileItem = 1040,
    };

    explicit CDocPrintDlog(PrintSettings& settings) : COVDialog(kPrintTemplate), mSettings(settings) {}

    BOOL OnInitDialog() override {
        const BOOL result = COVDialog::OnInitDialog();
        const bool all = mSettings.GetPrintAllPages();
        CheckDlgButton(kAllItem, all ? 1 : 0);
        CheckDlgButton(kRangeItem, all ? 0 : 1);
        SetDlgItemText(kFromItem, Number(all ? 1 : mSettings.GetFirstPage()));
        SetDlgItemText(kToItem, all ? std::u16string() : Number(mSettings.GetLastPage()));
        SetDlgItemText(kCopiesItem, Number(mSettings.GetNumberOfCopies()));
        CheckDlgButton(kCollateItem, mSettings.GetCollate() ? 1 : 0);
        CheckDlgButton(kToFileItem, mSettings.GetPrintToFile() ? 1 : 0);
        return result;
    }

    void OnOK() override {
        range = IsDlgButtonChecked(kRangeItem) != 0;
        collate = IsDlgButtonChecked(kCollateItem) != 0;
        toFile = IsDlgButtonChecked(kToFileItem) != 0;
        bool readable = ReadPrintNumber(GetDlgItemText(kCopiesItem), copies);
        if (range) {
            readable = readable && ReadPrintNumber(GetDlgItemText(kFromItem), first);
            // An empty "to" prints to the end.
            if (GetDlgItemText(kToItem).find_first_not_of(u' ') == std::u16string::npos)
                last = Quarn::PrintSettingsCommon::kLastPossiblePage;
            else
                readable = readable && ReadPrintNumber(GetDlgItemText(kToItem), last);
            readable = readable && first <= last;
        }
        if (!readable) {
            // The dialog stays for the user to put the numbers right.
            XSound::SysBeep(1);
            return;
        }
        COVDialog::OnOK();
    }

    bool range{false};
    bool collate{false};
    bool toFile{false};
    int first{1};
    int last{1};
    int copies{1};

private:
    static std::u16string Number(int value) { return Quarn::unistring::FromUTF8(std::to_string(value)); }
    PrintSettings& mSettings;
};

} // namespace

bool ReadPrintNumber(const Quarn::unistring& text, int& number) {
    std::string digits;
    for (char16_t c : text) {
        if (c > 0x7F) return false;
        digits.push_back(char(c));
    }
    const size_t begin = digits.find_first_not_of(' ');
    const size_t end = digits.find_last_not_of(' ');
    if (begin == std::string::npos) return false;
    int value = 0;
    const auto [stop, failed] = std::from_chars(digits.data() + begin, digits.data() + end + 1, value);
    if (failed != std::errc() || stop != digits.data() + end + 1) return false;
    if (value < 1 || value > Quarn::PrintSettingsCommon::kLastPossiblePage) return false;
    number = value;
    return true;
}

bool RunDocumentPrintDialog(Quarn::OVWindowModel& window) {
    auto* file = dynamic_cast<OVAppFileUser*>(&window.GetFileUser());
    if (!file) return false;
    PrintSettings& settings = file->GetPrintSettings();
    CDocPrintDlog dialog(settings);
    ++sPrintDialogNestCount;
    const int answer = dialog.DoModal();
    --sPrintDialogNestCount;
    if (answer != IDOK) return false;
    std::string path;
    if (dialog.toFile) {
        // The program's chooser, offering PDF documents: a folder or a file
        // that may not be written is refused there.
        MiscFileFilter pdf;
        pdf.SetTypes(MiscFileFilter::kPDFType, false);
        pdf.SetDefaultExtensionFromType(MiscFileFilter::kPDFType);
        SaveFileSelectOptions save(nullptr, 0);
        save.SetFilter(&pdf);
        save.SetTitle(u"Print to File");
        save.SetFileName(file->GetPath().GetBaseName() + u".pdf");
        std::vector<Quarn::UniversalPath> chosen;
        if (!save.RunSaveDialog(chosen)) return false;
        path = chosen.front().GetPlatformFormat();
    }
    // The driver makes no collated copies: the program repeats the document.
    IPrintMode* mode = settings.GetPrintMode() ? settings.GetPrintMode()->Clone() : nullptr;
    if (mode) mode->SetCopies(dialog.copies);
    settings.SetFromPrintDialog(mode, dialog.range, uint16_t(dialog.first), uint16_t(dialog.last), dialog.toFile,
                                dialog.collate && (!mode || mode->GetCollate() == 0), dialog.copies);
    if (!mode) settings.SetNumberOfCopies(dialog.copies);
    settings.SetCollate(dialog.collate);
    if (dialog.toFile) SetPrintToFilePath(path);
    return true;
}
