#pragma once

#include "ovengine/OVImportXML.h"
#include "ui/dialogs/COVDialog.h"

class COVEditCtl;

/// Where an XML import reads its document and its style sheet: a file or an
/// HTTP address each, the style sheet optional. Edits the profile on OK.
class CSpecifyXMLDialogBase : public COVDialog {
public:
    enum : int {
        kXMLFileRadio = 100,
        kXMLHTTPRadio = 101,
        kXMLCalcRadio = 102,
        kChooseXMLFile = 103,
        kXMLFileName = 104,
        kXMLHTTPText = 105,
        kXSLFileRadio = 110,
        kXSLHTTPRadio = 111,
        kXSLCalcRadio = 112,
        kChooseXSLFile = 113,
        kXSLFileName = 114,
        kXSLHTTPText = 115,
        kUseXSLBox = 119,
    };
    /// The longest HTTP address the edits take.
    static constexpr uint32_t kMaxAddress = 2048;

    /// Runs the dialog; a cancel sets `error` to the user's cancel and leaves
    /// the profile as it was.
    int Run(Quarn::DBError& error);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    /// The file choosers open over it.
    bool StaysOpenAcrossPresses() const override { return true; }

protected:
    CSpecifyXMLDialogBase(Quarn::OVXMLImportProfile& profile, UINT templateId);
    virtual void Load();
    virtual void SaveToProfile();
    virtual void ChooseXMLFile();
    virtual void ChooseXSLFile();
    void SelectXMLSource(int16_t source);
    void SelectXSLSource(int16_t source);
    void ShowName(int item, const Quarn::unistring& name);

    Quarn::OVXMLImportProfile& mProfile;
    Quarn::UniversalPath mChosenXMLPath;
    Quarn::UniversalPath mProfileXMLPath;
    Quarn::UniversalPath mChosenXSLPath;
    int16_t mXMLSource{2};
    int16_t mXSLSource{2};
    bool mXMLFileChosen{false};
    bool mXSLFileChosen{false};
    int16_t mLastXSLRadio{0};
    COVEditCtl* mXMLAddress{nullptr};
    COVEditCtl* mXSLAddress{nullptr};
};

/// The sources of an import run now: files chosen with the XML and XSL
/// file dialogs, or addresses; a calculation stored in the profile is
/// offered as an address (XML) or as no style sheet (XSL).
class CSpecifyXMLDialogExecution : public CSpecifyXMLDialogBase {
public:
    static constexpr UINT kTemplate = 5048;
    explicit CSpecifyXMLDialogExecution(Quarn::OVXMLImportProfile& profile)
        : CSpecifyXMLDialogBase(profile, kTemplate) {}
};

/// The engine's XML import asking for its sources with the dialog above.
class OVImportXMLUI : public Quarn::OVImportXML {
public:
    OVImportXMLUI() = default;
    /// The sources a script step keeps: with `asks` the dialog opens on them,
    /// without they are read as they stand.
    OVImportXMLUI(Quarn::OVXMLImportProfile profile, bool asks)
        : Quarn::OVImportXML(std::move(profile)), mAsks(asks) {}
    bool SpecifyXMLSource(Quarn::OVXMLImportProfile& profile, Quarn::DBError& error) override;

private:
    bool mAsks{true};
};
