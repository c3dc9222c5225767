#pragma once

#include "ovengine/OVExportManager.h"
#include "ui/dialogs/COVDialog.h"

#include <memory>
#include <vector>

class COVEditCtl;
class COVPopupCtl;
class XMenu;

/// The grammar of an XML export and its optional style sheet, from a file
/// or an HTTP address. Edits the export profile on OK.
class CXMLExportBase : public COVDialog {
public:
    enum : int {
        kGrammarPopup = 100,
        kUseXSLBox = 101,
        kFileRadio = 103,
        kHTTPRadio = 104,
        kSpecifyFile = 106,
        kFileName = 107,
        kHTTPText = 108,
    };
    static constexpr int kGrammarMenu = 5046;
    static constexpr uint32_t kMaxAddress = 2048;

    /// `file`: the file user of the export (none outside one).
    CXMLExportBase(Quarn::OVXMLExportProfile& profile, UINT templateId, Quarn::OVFileUser* file, bool expand);
    ~CXMLExportBase() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    /// The style sheet's chooser opens over it.
    bool StaysOpenAcrossPresses() const override { return true; }

protected:
    virtual void ChooseStyleSheetFile();
    void LoadXMLOptions();
    void SaveXMLOptions();
    void SelectChoice(int item);
    void ShowName(const Quarn::unistring& name);

    int mCurrentChoice{kHTTPRadio};
    std::unique_ptr<XMenu> mGrammarMenu;
    std::vector<Quarn::UniversalPath> mFiles;
    Quarn::OVXMLExportProfile& mProfile;
    Quarn::OVFileUser* mFile;
    bool mExpand;
    COVPopupCtl* mGrammar{nullptr};
    COVEditCtl* mAddress{nullptr};
};

/// The options asked when an XML export runs.
class CXMLExportExecution : public CXMLExportBase {
public:
    static constexpr UINT kTemplate = 5046;
    CXMLExportExecution(Quarn::OVXMLExportProfile& profile, Quarn::OVFileUser* file)
        : CXMLExportBase(profile, kTemplate, file, true) {}
};

/// The XML writer of an export, asking for its options with the dialog above.
class OVExportXMLUI : public Quarn::OVExportXML {
public:
    using Quarn::OVExportXML::OVExportXML;
    bool AskExportOptions(Quarn::OVXMLExportProfile& profile, Quarn::OVFileUser& file) override;
};
