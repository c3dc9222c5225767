// The XML import's source dialog and the XML export's options, answered as a
// user answers them: what each opens on, what OK stores and what Cancel keeps.
#include "main/EnglishModule.h"

#include "exchange/export/XMLExportOptions.h"
#include "exchange/import/OVImportXMLUI.h"
#include "headless/ScriptedUser.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace Quarn;
using Testing::Answer;
using Testing::ScriptedUser;

// The scripted answers and their transcript are static state shared by all tests, so they are
// cleared before and after each one; an answer left over would otherwise be taken by the next
// test's dialog.
class XMLDialogs : public ::testing::Test {
protected:
    void SetUp() override { ScriptedUser::Reset(); }
    void TearDown() override { ScriptedUser::Reset(); }

    // Creates the file as well as naming it, so that a path given to a file chooser points at
    // something that exists.
    UniversalPath File(const std::string& name) {
        std::ofstream(mFolder.Append(name)) << "<x/>";
        return UniversalPath::FromPlatform(mFolder.Append(name));
    }

    EnglishModule mEnglish;
    Testing::TemporaryFolder mFolder;
};

// Creates the window and sends WM_INITDIALOG by hand, without a modal loop, so a test can look at
// the controls as the dialog opens. The caller destroys the window. A failed creation ends only
// this helper, not the calling test.
template <typename Dialog>
void OpenUnrun(Dialog& dialog) {
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
}

// What the import's dialog opens on, run now: a calculated document is asked
// as an address, a calculated style sheet is none, an empty list of style
// sheets turns the style sheet off.
TEST_F(XMLDialogs, TheImportDialogOpensOnWhatCanBeAskedNow) {
    // The radios go in pairs: 100 and 101 for the document as file or address, 110 and 111 for the
    // style sheet. The second and third rows differ only in the list of style sheets, which alone
    // decides whether the box is on.
    const struct {
        int16_t xml;
        int16_t xsl;
        bool xslFiles;
        int xmlRadio;
        bool useXSL;
        int xslRadio;
    } cases[] = {
        {OVXMLSourceSpec::kCalculation, OVXMLSourceSpec::kCalculation, false, 101, false, 110},
        {OVXMLSourceSpec::kFile, OVXMLSourceSpec::kFile, false, 100, false, 110},
        {OVXMLSourceSpec::kFile, OVXMLSourceSpec::kFile, true, 100, true, 110},
        {OVXMLSourceSpec::kHTTP, OVXMLSourceSpec::kHTTP, false, 101, true, 111},
    };
    for (const auto& c : cases) {
        OVXMLImportProfile profile;
        profile.XML().kind = c.xml;
        profile.XML().http = u"http://example.invalid/a.xml";
        profile.XSL().kind = c.xsl;
        if (c.xslFiles) profile.SetXSLFileList({File("a.xsl")});
        CSpecifyXMLDialogExecution dialog(profile);
        OpenUnrun(dialog);
        EXPECT_EQ(dialog.IsDlgButtonChecked(c.xmlRadio), BST_CHECKED) << c.xml;
        EXPECT_EQ(dialog.IsDlgButtonChecked(c.xmlRadio == 100 ? 101 : 100), BST_UNCHECKED) << c.xml;
        EXPECT_EQ(dialog.IsDlgButtonChecked(CSpecifyXMLDialogBase::kUseXSLBox) == BST_CHECKED, c.useXSL) << c.xsl;
        EXPECT_EQ(dialog.IsDlgButtonChecked(c.xslRadio), BST_CHECKED) << c.xsl;
        if (c.xslFiles) {
            // The field shows the file's name in quotes, without its folder.
            EXPECT_EQ(dialog.GetCtlText(CSpecifyXMLDialogBase::kXSLFileName), u"\"a.xsl\"");
        }
        dialog.DestroyWindow();
    }
}

// Files chosen are stored on OK, a style sheet chosen turning the style sheet
// on; an address typed is stored as the source; Cancel keeps the profile.
TEST_F(XMLDialogs, TheImportDialogStoresItsChoicesOnOKOnly) {
    const UniversalPath xml = File("data.xml");
    const UniversalPath xsl = File("sheet.xsl");
    OVXMLImportProfile profile;
    // Answers are taken in the order queued: each chooser button is followed by the path for the
    // file dialog it opens, and the closing button 1 is the OK of the source dialog itself.
    ScriptedUser::Queue(Answer::Button(CSpecifyXMLDialogBase::kChooseXMLFile));
    ScriptedUser::Queue(Answer::Path(xml.GetPlatformFormat()));
    ScriptedUser::Queue(Answer::Button(CSpecifyXMLDialogBase::kChooseXSLFile));
    ScriptedUser::Queue(Answer::Path(xsl.GetPlatformFormat()));
    ScriptedUser::Queue(Answer::Button(1));
    OVImportXMLUI translator;
    DBError error;
    ASSERT_TRUE(translator.SpecifyXMLSource(profile, error));
    EXPECT_EQ(profile.XML().kind, OVXMLSourceSpec::kFile);
    EXPECT_EQ(profile.XML().file, xml);
    EXPECT_EQ(profile.XSL().kind, OVXMLSourceSpec::kFile);
    EXPECT_EQ(profile.GetXSLFileList(), std::vector<UniversalPath>{xsl});

    // The box turned on again selects the address picked before.
    profile.XSL().kind = OVXMLSourceSpec::kHTTP;
    {
        // This dialog is never closed with OK, so what is done to its controls here is not meant
        // to reach the profile.
        CSpecifyXMLDialogExecution dialog(profile);
        OpenUnrun(dialog);
        // CheckDlgButton only sets the state; the press after it is what lets the dialog react to
        // the new state.
        dialog.CheckDlgButton(CSpecifyXMLDialogBase::kUseXSLBox, BST_UNCHECKED);
        dialog.PressButton(CSpecifyXMLDialogBase::kUseXSLBox);
        // The radio is cleared by hand so that the final check can pass only if turning the box on
        // selects it again.
        dialog.CheckDlgButton(CSpecifyXMLDialogBase::kXSLHTTPRadio, BST_UNCHECKED);
        dialog.CheckDlgButton(CSpecifyXMLDialogBase::kUseXSLBox, BST_CHECKED);
        dialog.PressButton(CSpecifyXMLDialogBase::kUseXSLBox);
        EXPECT_EQ(dialog.IsDlgButtonChecked(CSpecifyXMLDialogBase::kXSLHTTPRadio), BST_CHECKED);
        dialog.DestroyWindow();
    }

    const OVXMLImportProfile before = profile;
    // The cancelled dialog has its radio and address changed first, so the comparison with the
    // copy shows that edits are dropped and not merely that nothing was edited.
    ScriptedUser::Queue(Answer::Button(2).SetItem(CSpecifyXMLDialogBase::kXMLHTTPRadio, 1)
                            .SetItem(CSpecifyXMLDialogBase::kXMLHTTPText, u"http://example.invalid/b.xml"));
    EXPECT_FALSE(translator.SpecifyXMLSource(profile, error));
    EXPECT_EQ(error.GetError(), DBError::kUserCancel);
    EXPECT_EQ(profile.XML().kind, before.XML().kind);
    EXPECT_EQ(profile.XML().http, before.XML().http);

    // The radio is pressed in an answer of its own and the dialog stays up; the second answer
    // types the address, clears the style sheet box and presses OK.
    ScriptedUser::Queue(Answer::Button(CSpecifyXMLDialogBase::kXMLHTTPRadio));
    ScriptedUser::Queue(Answer::Button(1).SetItem(CSpecifyXMLDialogBase::kXMLHTTPText, u"https://example.invalid/c.xml")
                            .SetItem(CSpecifyXMLDialogBase::kUseXSLBox, 0));
    ASSERT_TRUE(translator.SpecifyXMLSource(profile, error));
    EXPECT_EQ(profile.XML().kind, OVXMLSourceSpec::kHTTP);
    EXPECT_EQ(profile.XML().http, u"https://example.invalid/c.xml");
    EXPECT_EQ(profile.XSL().kind, OVXMLSourceSpec::kNone);
    // Nothing left in the queue shows that every dialog expected to open did so and took its
    // answer.
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
}

// The export's options: unchecking the style sheet stores kind 0 and keeps
// the list, address and formula; a file chosen replaces the whole list.
TEST_F(XMLDialogs, TheExportOptionsKeepWhatIsNotChosen) {
    // Address, formula and a list of two files are all set beforehand, so that each can be seen to
    // survive when the style sheet is turned off.
    OVXMLExportProfile profile;
    profile.SetStyleSheetKind(OVXMLExportProfile::kStyleSheetHTTP);
    profile.SetHTTPRequest(u"http://example.invalid/s.xsl");
    profile.SetCalcFormula(u"\"http://\" & Host");
    profile.SetXSLFileList({File("one.xsl"), File("two.xsl")});
    // Builds a new dialog over the same profile for each run, so every run opens on what the one
    // before it stored.
    const auto ask = [&profile] {
        CXMLExportExecution dialog(profile, nullptr);
        return dialog.DoModal() == IDOK;
    };
    ScriptedUser::Queue(Answer::Button(1).SetItem(CXMLExportBase::kUseXSLBox, 0));
    ASSERT_TRUE(ask());
    EXPECT_EQ(profile.GetStyleSheetKind(), OVXMLExportProfile::kNoStyleSheet);
    EXPECT_EQ(profile.GetHTTPRequest(), u"http://example.invalid/s.xsl");
    EXPECT_EQ(profile.GetCalcFormula(), u"\"http://\" & Host");
    EXPECT_EQ(profile.GetUniversalPathList().size(), 2u);
    // The test never sets the grammar, so 1 is the value the profile holds after an OK that did
    // not touch it.
    EXPECT_EQ(profile.GetGrammar(), 1);

    // The kind is none when this run starts, so a stored kStyleSheetFile shows that choosing a
    // file also turns the style sheet on. The list goes from two entries to one.
    const UniversalPath chosen = File("chosen.xsl");
    ScriptedUser::Queue(Answer::Button(CXMLExportBase::kSpecifyFile));
    ScriptedUser::Queue(Answer::Path(chosen.GetPlatformFormat()));
    ScriptedUser::Queue(Answer::Button(1));
    ASSERT_TRUE(ask());
    EXPECT_EQ(profile.GetStyleSheetKind(), OVXMLExportProfile::kStyleSheetFile);
    EXPECT_EQ(profile.GetUniversalPathList(), std::vector<UniversalPath>{chosen});

    ScriptedUser::Queue(Answer::Button(2));
    EXPECT_FALSE(ask());
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
}

} // namespace
