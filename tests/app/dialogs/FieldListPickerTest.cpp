// The two-list field picker in a dialog of its own: fields moved from the
// occurrence's list into the picked list, one by one, all at once, up to the
// picked list's limit, and cleared again.
#include "ui/dialogs/DialogTestSupport.h"

#include "app/OVAppSession.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "definitions/CFieldListPicker.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/lists/OVFieldListData.h"

#include <string>
#include <vector>

using namespace Quarn;

namespace {

// Passed to the COVDialog constructor and used again in SetUp for the template, so the dialog
// finds its layout only while both use this constant.
constexpr UINT kHostTemplate = 9901;
// These numbers have to match the controls laid out in SetUp: a combo at 100, lists at 101 and
// 102, and buttons at 103 to 105.
constexpr CFieldListPicker::Ids kPickerIds{100, 101, 102, 103, 104, 105};

/// A dialog that holds nothing but the picker, over one occurrence's fields.
class PickerHost : public COVDialog {
public:
    // Members are built in the order they are declared, not in the order written here. The picker
    // comes last, when the occurrence and both list models it will be given already exist.
    PickerHost(DBFileUser& fileUser, const KTSerialKey<9>& table, const KTSerialKey<9>& occurrence)
        : COVDialog(kHostTemplate), mOccurrence(occurrence),
          source(fileUser.GetFieldCatalog(table), nullptr, false, false),
          destination(fileUser, nullptr, occurrence), picker(*this, fileUser, kPickerIds) {}

    BOOL OnInitDialog() override {
        COVDialog::OnInitDialog();
        // The result is stored instead of asserted, because a fatal assertion needs a function
        // returning void. The tests check it after sending WM_INITDIALOG.
        initialised =
            picker.InitPicker(mOccurrence, mOccurrence, source, destination, nullptr, nullptr, false);
        // FALSE tells the dialog manager not to set the default keyboard focus.
        return FALSE;
    }

    KTSerialKey<9> mOccurrence;
    OVFieldListData source;
    OVUserFieldListData destination;
    CFieldListPicker picker;
    bool initialised{false};
};

class FieldListPickerTest : public DialogTest::Fixture {
protected:
    // Builds from the outside in: first the module with the templates and text, then the file, the
    // table, its occurrence and the fields. Each step uses a key or object made by the one before
    // it.
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        DialogTemplate host{400,
                            300,
                            "Fields",
                            {{100, DialogItemKind::kCombo, 0, true, true, ""},
                             {101, DialogItemKind::kList, 0, true, true, ""},
                             {102, DialogItemKind::kList, 0, true, true, ""}}};
        for (uint32_t id : {103u, 104u, 105u})
            host.items.push_back({id, DialogItemKind::kButton, 0, true, true, "B"});
        host.items.push_back({1, DialogItemKind::kDefaultButton, 0, true, true, "OK"});
        // The alert template and the limit text are there for the full-list test. Its expected
        // message shows ^1 replaced by the number 32767.
        UseModule({DialogTest::Template(kHostTemplate, host),
                   DialogTest::Template(10001, DialogTest::AlertTemplate("", 1)),
                   DialogTest::Text(329, 51, "The list holds at most ^1 fields.")});
        DBError error;
        ASSERT_FALSE(
            session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("f.ovp12")), {})
                .IsError());
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Places", table).IsError());
        ASSERT_FALSE(user->GetTableAliasCatalog().CreateTableAlias(u"Places", table, occurrence).IsError());
        // The creation order is not alphabetical, so the tests read names from the source list's
        // rows instead of assuming which field stands where.
        for (const char16_t* name : {u"City", u"Region", u"Country", u"Code"}) {
            KTSerialKey<9> field;
            ASSERT_FALSE(user->GetFieldCatalog(table)->CreateField(name, DBData::kTypeText, field).IsError());
        }
        // AlertsShown counts over the whole transcript, so the transcript is emptied once setup is
        // done.
        Testing::ScriptedUser::Reset();
    }
    void TearDown() override {
        // The file user is let go before the base fixture is taken down. Left to the member's
        // destructor, that would happen only afterwards.
        user = nullptr;
        DialogTest::Fixture::TearDown();
    }
    /// The picked fields' names, top down.
    std::vector<unistring> Picked(const PickerHost& host) const {
        std::vector<unistring> names;
        for (int32_t row = 0; row < host.destination.GetFieldSpecCount(); ++row)
            names.push_back(host.destination.GetFieldSpecAt(row).GetName(*user));
        return names;
    }
    static size_t AlertsShown() {
        size_t alerts = 0;
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            alerts += entry.shown.kind == Testing::ShownKind::kAlert ? 1 : 0;
        return alerts;
    }

    // Destruction runs in reverse, so the session goes before the folder that holds its file.
    Testing::TemporaryFolder folder;
    OVAppSession session;
    RefCountedObjPtr<DBFileUser> user;
    KTSerialKey<9> table, occurrence;
};

TEST_F(FieldListPickerTest, MovedFieldsFollowThePickedOnesAndTheMovedRowsAreSelected) {
    PickerHost host(*user, table, occurrence);
    ASSERT_TRUE(host.CreateDialogWindow(nullptr));
    // InitPicker runs from OnInitDialog, so the message has to be sent before either list control
    // is used.
    host.SendMessage(WM_INITDIALOG, 0, 0);
    ASSERT_TRUE(host.initialised);
    CWinListCtrl& source = host.picker.GetSourceCtrl();
    CWinListCtrl& picked = host.picker.GetDestinationCtrl();
    ASSERT_EQ(source.GetItemCount(), 4);
    const auto name = [&](int32_t row) { return host.source.GetItemText(row, 2); };

    // Two picked, then Move: they follow in the source's order, selected; the source selects none.
    source.SelectItem(2, true, true);
    // Row 2 was selected before row 0, yet the picked list is expected to hold row 0 first. The
    // rows give the order, not the clicks.
    source.SelectItem(0, true, true);
    host.PressButton(kPickerIds.move);
    EXPECT_EQ(Picked(host), (std::vector<unistring>{name(0), name(2)}));
    EXPECT_EQ(picked.GetSelectedCount(), 2);
    EXPECT_EQ(source.GetSelectedCount(), 0);
    // After the move the source has no selection, so Move is greyed, while the two newly selected
    // picks keep Clear usable.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(host.m_hWnd, kPickerIds.move)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(host.m_hWnd, kPickerIds.clear)));

    // Clear takes the selected picks; Move All appends every field, unselected.
    picked.SelectNone();
    picked.SelectItem(0);
    host.PressButton(kPickerIds.clear);
    EXPECT_EQ(Picked(host), std::vector<unistring>{name(2)});
    host.PressButton(kPickerIds.all);
    // One pick was left and four are appended, which makes five. The field of row 2 now stands
    // there twice, as moving does not drop duplicates.
    EXPECT_EQ(Picked(host), (std::vector<unistring>{name(2), name(0), name(1), name(2), name(3)}));
    EXPECT_EQ(picked.GetSelectedCount(), 0);
    host.picker.OnClearAll();
    EXPECT_TRUE(Picked(host).empty());
    EXPECT_EQ(AlertsShown(), 0u);
    host.DestroyWindow();
}

TEST_F(FieldListPickerTest, AFullListTakesTheFirstOfThreeFieldsAndRefusesTheOtherTwice) {
    PickerHost host(*user, table, occurrence);
    ASSERT_TRUE(host.CreateDialogWindow(nullptr));
    host.SendMessage(WM_INITDIALOG, 0, 0);
    DBFieldSpec first;
    // Row 3 serves as the filler, so it is none of the three fields moved below, and the added row
    // can be told apart by its name.
    ASSERT_TRUE(host.picker.GetSourceField(3, first));
    for (int32_t row = 0; row < CFieldListPicker::kMaxDestinationRows; ++row)
        ASSERT_GE(host.destination.InsertField(row, first), 0);
    CWinListCtrl& source = host.picker.GetSourceCtrl();
    for (int32_t row : {0, 1, 2})
        source.SelectItem(row, true, true);
    host.PressButton(kPickerIds.move);
    // Starting from kMaxDestinationRows rows, the first move is still taken and lands at that
    // zero-based index. The other two are refused with one alert each, hence two alerts.
    EXPECT_EQ(host.destination.GetItemCount(), CFieldListPicker::kMaxDestinationRows + 1);
    EXPECT_EQ(host.destination.GetFieldSpecAt(CFieldListPicker::kMaxDestinationRows).GetName(*user),
              host.source.GetItemText(0, 2));
    EXPECT_EQ(AlertsShown(), 2u);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.text,
              u"The list holds at most 32767 fields.");
    host.DestroyWindow();
}

} // namespace
