#pragma once

#include "ovengine/OVImportXML.h"
#include "ui/dialogs/COVDialog.h"

#include <vector>

class COVEditCtl;
namespace Quarn {
class OVFileUser;
}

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
        kSpecifyXMLCalc = 106,
        kXMLCalcText = 107,
        kXSLFileRadio = 110,
        kXSLHTTPRadio = 111,
        kXSLCalcRadio = 112,
        kChooseXSLFile = 113,
        kXSLFileName = 114,
        kXSLHTTPText = 115,
        kSpecifyXSLCalc = 116,
        kXSLCalcText = 117,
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
    /// The file choosers open over it, and an address refused keeps it up.
    bool StaysOpenAcrossPresses() const override { return true; }

    /// Only what can be fetched: an http:// or https:// address with more after it.
    static bool IsFetchableAddress(const Quarn::unistring& address);

protected:
    CSpecifyXMLDialogBase(Quarn::OVXMLImportProfile& profile, UINT templateId);
    virtual void Load();
    virtual void SaveToProfile();
    virtual void ChooseXMLFile();
    virtual void ChooseXSLFile();
    /// Calculations are stated only while an import is defined.
    virtual void SpecifyXMLCalculation() {}
    virtual void SpecifyXSLCalculation() {}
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

/// The sources an Import Records step keeps, stated while it is defined:
/// the document's and the style sheet's files as lists (the first that exists
/// is read; relative paths start from the base path's folder), addresses, or
/// calculations worked out when the step runs. OK gives the caller's list the
/// files edited (emptied for another source) and the profile the rest.
class CSpecifyXMLDialogDefinition : public CSpecifyXMLDialogBase {
public:
    static constexpr UINT kTemplate = 5058;
    CSpecifyXMLDialogDefinition(Quarn::OVXMLImportProfile& profile, std::vector<Quarn::UniversalPath>& xmlPaths,
                                Quarn::OVFileUser& file, const Quarn::UniversalPath& basePath);

    /// A path list kept as text: one user-entry path a line, CR between lines.
    static std::vector<Quarn::UniversalPath> PathsFromText(const Quarn::unistring& text);
    static Quarn::unistring TextFromPaths(const std::vector<Quarn::UniversalPath>& paths);

protected:
    void Load() override;
    void SaveToProfile() override;
    void ChooseXMLFile() override;
    void ChooseXSLFile() override;
    void SpecifyXMLCalculation() override;
    void SpecifyXSLCalculation() override;

private:
    /// The first file of the list that exists, else the first listed.
    Quarn::UniversalPath FirstFile(const std::vector<Quarn::UniversalPath>& paths) const;
    void EditCalculation(Quarn::unistring& formula, int item);

    std::vector<Quarn::UniversalPath>& mCallerXMLPaths;
    std::vector<Quarn::UniversalPath> mXMLPaths;
    std::vector<Quarn::UniversalPath> mXSLPaths;
    Quarn::OVFileUser& mFile;
    Quarn::UniversalPath mBase;
    Quarn::unistring mXMLCalcText;
    Quarn::unistring mXSLCalcText;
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
