// Records > Replace Field Contents... in the running program: the dialog
// shows the field, the found set's count and the current value, starts from
// the last run's choice, offers only what the field can take, and its answer
// replaces through the window's records.

#include "EntryFixture.h"

#include "commands/CommandHandlers.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "entry/ReplaceFieldDialog.h"
#include "headless/ScriptedUser.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/ReplaceSettings.h"

#include <map>
#include <string>
#include <vector>

namespace {

using Quarn::DBError;
using Quarn::ReplaceSettings;
using Quarn::unistring;

constexpr uint32_t kReplaceCommand = 50190;

/// What the user could see and use as a button was pressed.
struct Seen {
    std::map<int, bool> checked;
    std::map<int, bool> enabled;
    std::map<int, unistring> texts;
};

/// Notes the state of its items as the user presses Replace or Cancel.
class ProbedReplaceDialog : public CSpecifyReplaceAllDlog {
public:
    using CSpecifyReplaceAllDlog::CSpecifyReplaceAllDlog;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int id = LOWORD(wParam);
        if (id == kReplaceButton || id == kCancelButton) {
            for (int item : {kCurrentItem, kSerialItem, kCalcItem, kSpecifyItem, kInitialValueItem, kIncrementItem,
                             kUpdateSerialItem}) {
                seen.checked[item] = IsDlgButtonChecked(item) != 0;
                seen.enabled[item] = ::IsWindowEnabled(GetDlgItem(item)->m_hWnd) != FALSE;
            }
            for (int item : {kPromptItem, kCurrentItem, kInitialValueItem, kIncrementItem})
                seen.texts[item] = GetDlgItemText(item);
        }
        return CSpecifyReplaceAllDlog::OnCommand(wParam, lParam);
    }
    Seen seen;
};

class ReplaceFieldDialogTest : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        Testing::ScriptedUser::Reset();
    }
    void Enter(const char16_t* name) {
        const Quarn::LayoutObject* object = Field(name);
        ASSERT_NE(object, nullptr);
        ASSERT_FALSE(Window()->GotoObject(object->GetKey()).IsError());
    }
    static void Answer(const std::string& line) {
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(line, "replace.txt", script, error)) << error;
        for (const Testing::Answer& answer : script.answers)
            Testing::ScriptedUser::Queue(answer);
    }
    Quarn::DBField FieldNamed(const char16_t* name) const {
        const Quarn::LayoutObject* object = Field(name);
        Quarn::DBFieldCatalog* fields = object->GetFieldSpec().GetFieldCatalog(Window()->GetFileUser());
        return Quarn::DBField(*fields, object->GetFieldSpec().GetFieldKey());
    }
    /// The dialog run over the window's settings for the field, answered by `answer`.
    Seen Show(const char16_t* name, const unistring& current, const std::string& answer, int& result) {
        if (!answer.empty()) Answer(answer);
        Quarn::DBField field = FieldNamed(name);
        ProbedReplaceDialog dialog(*Window(), Window()->GetReplaceSettings(), field, current);
        result = dialog.DoModal();
        return dialog.seen;
    }
    /// The stored value of a field in the record at an offset of the found set.
    unistring Stored(const char16_t* name, uint64_t offset) const {
        const Quarn::DBRowSet* rows = Window()->GetRowSet();
        Quarn::DBData value;
        EXPECT_FALSE(Quarn::DBRecord(Window()->GetFileUser(), rows->GetTableKey(), rows->GetRowKey(offset))
                         .GetFieldData(Field(name)->GetFieldSpec().GetFieldKey(), value)
                         .IsError());
        return value.GetAsText();
    }
    static bool AlertShownWith(const unistring& text) {
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            if (entry.shown.kind == Testing::ShownKind::kAlert && entry.shown.text == text) return true;
        return false;
    }
};

TEST_F(ReplaceFieldDialogTest, TheDialogShowsTheFieldTheCountAndAShortenedValueAndReturnCancels) {
    const uint64_t count = Window()->GetRowSet()->GetRowCount();
    int result = 0;
    // No answer: the user presses Return, which is Cancel.
    Seen seen = Show(u"City", u"Marrowby", "", result);
    EXPECT_EQ(result, CSpecifyReplaceAllDlog::kCancelButton);
    const unistring prompt = seen.texts[CSpecifyReplaceAllDlog::kPromptItem];
    EXPECT_NE(prompt.find(u"\"City\""), unistring::npos) << prompt.ToUTF8();
    EXPECT_NE(prompt.find(u" " + unistring::FromNumber(static_cast<int64_t>(count)) + u" records"), unistring::npos)
        << prompt.ToUTF8();

    struct Case {
        const char16_t* value;
        const char16_t* shown;
    };
    const Case cases[] = {
        {u"Marrowby", u"Replace with: \"Marrowby\""},
        {u"An address of more than twenty-three letters", u"Replace with: \"An address of more than\""},
        {u"Line one\rLine two", u"Replace with: \"Line one\r\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(unistring(c.value).ToUTF8());
        seen = Show(u"City", c.value, "answer 2", result);
        EXPECT_EQ(seen.texts[CSpecifyReplaceAllDlog::kCurrentItem], c.shown);
    }
    // Nothing was stored by a Cancel: the next run starts afresh too.
    EXPECT_EQ(Window()->GetReplaceSettings().GetReplaceAction(), ReplaceSettings::kNoAction);
}

TEST_F(ReplaceFieldDialogTest, TheChoicesOfferedFollowTheFieldAndTheLastRun) {
    int result = 0;
    Seen first = Show(u"City", u"", "answer 2", result);
    EXPECT_TRUE(first.checked[CSpecifyReplaceAllDlog::kCurrentItem]);
    EXPECT_TRUE(first.enabled[CSpecifyReplaceAllDlog::kSerialItem]);
    EXPECT_FALSE(first.enabled[CSpecifyReplaceAllDlog::kInitialValueItem]);
    EXPECT_TRUE(first.enabled[CSpecifyReplaceAllDlog::kCalcItem]);
    EXPECT_TRUE(first.enabled[CSpecifyReplaceAllDlog::kSpecifyItem]);
    // No field keeps a serial of its own yet: there is none to update.
    EXPECT_FALSE(first.enabled[CSpecifyReplaceAllDlog::kUpdateSerialItem]);

    Window()->GetReplaceSettings().SetReplaceAction(ReplaceSettings::kSerialNumbers);
    Seen serial = Show(u"City", u"", "answer 2", result);
    EXPECT_TRUE(serial.checked[CSpecifyReplaceAllDlog::kSerialItem]);
    EXPECT_TRUE(serial.enabled[CSpecifyReplaceAllDlog::kInitialValueItem]);
    EXPECT_TRUE(serial.enabled[CSpecifyReplaceAllDlog::kIncrementItem]);
    EXPECT_EQ(serial.texts[CSpecifyReplaceAllDlog::kInitialValueItem], u"1");
    EXPECT_EQ(serial.texts[CSpecifyReplaceAllDlog::kIncrementItem], u"1");

    // Specify... chooses the calculated result; an editor cancelled there
    // leaves the formula as it was and the choice made.
    Window()->GetReplaceSettings().SetCalcFormulaText(u"City & \"!\"");
    Answer("answer 108");
    Answer("answer 2");
    Seen specified = Show(u"City", u"", "", result);
    EXPECT_EQ(result, CSpecifyReplaceAllDlog::kCancelButton);
    EXPECT_TRUE(specified.checked[CSpecifyReplaceAllDlog::kCalcItem]);
    EXPECT_FALSE(specified.checked[CSpecifyReplaceAllDlog::kSerialItem]);
    EXPECT_EQ(Window()->GetReplaceSettings().GetCalcFormulaText(), u"City & \"!\"");
    EXPECT_EQ(Window()->GetReplaceSettings().GetCalcFormula(), nullptr);

    // A date cannot count: serial numbers are greyed and the stored choice
    // shows as the current contents.
    Seen date = Show(u"Customer Since", u"", "answer 2", result);
    EXPECT_FALSE(date.enabled[CSpecifyReplaceAllDlog::kSerialItem]);
    EXPECT_TRUE(date.checked[CSpecifyReplaceAllDlog::kCurrentItem]);
    EXPECT_FALSE(date.checked[CSpecifyReplaceAllDlog::kSerialItem]);
}

TEST_F(ReplaceFieldDialogTest, SerialNumbersReplaceEveryCityAndTheNextRunStartsWithThem) {
    const uint64_t count = Window()->GetRowSet()->GetRowCount();
    ASSERT_GT(count, 12u);
    Enter(u"City");
    Answer("answer 1 item 101 0 item 102 1 item 104 R-08 item 105 3");
    DoRecordCommand(Window(), kReplaceCommand, true);
    ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), 1u) << "no alert follows the replace";
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript()[0].shown.id, static_cast<int>(CSpecifyReplaceAllDlog::kTemplate));
    EXPECT_EQ(Stored(u"City", 1), u"R-08");
    EXPECT_EQ(Stored(u"City", 2), u"R-11");
    EXPECT_EQ(Stored(u"City", 12), u"R-41");
    EXPECT_EQ(Stored(u"City", count), u"R-" + unistring::FromNumber(static_cast<int64_t>(8 + 3 * (count - 1))));

    int result = 0;
    Seen next = Show(u"City", u"", "answer 2", result);
    EXPECT_TRUE(next.checked[CSpecifyReplaceAllDlog::kSerialItem]);
    // The initial value and increment come from the field each time.
    EXPECT_EQ(next.texts[CSpecifyReplaceAllDlog::kInitialValueItem], u"1");
}

TEST_F(ReplaceFieldDialogTest, AFieldsOwnSerialStartsTheRunAndGoesOnPastIt) {
    Quarn::DBField city = FieldNamed(u"City");
    ASSERT_FALSE(city.SetOptions(Quarn::DBField::kOptionSerialOnCreate).IsError());
    ASSERT_FALSE(city.SetNextSerialValue(u"C-5").IsError());
    ASSERT_FALSE(city.SetSerialIncrement(2).IsError());
    const uint64_t count = Window()->GetRowSet()->GetRowCount();
    Enter(u"City");
    Answer("answer 1 item 101 0 item 102 1");
    DoRecordCommand(Window(), kReplaceCommand, true);
    EXPECT_EQ(Stored(u"City", 1), u"C-5");
    EXPECT_EQ(Stored(u"City", 2), u"C-7");
    const unistring after = u"C-" + unistring::FromNumber(static_cast<int64_t>(5 + 2 * count));
    EXPECT_EQ(FieldNamed(u"City").GetNextSerialValue(), after);

    // Without "Update serial number" the field's next value stays.
    Answer("answer 1 item 101 0 item 102 1 item 107 0");
    DoRecordCommand(Window(), kReplaceCommand, true);
    EXPECT_EQ(FieldNamed(u"City").GetNextSerialValue(), after);
}

TEST_F(ReplaceFieldDialogTest, ASerialStartWithoutANumberIsRefusedWithItsAlertAndChangesNothing) {
    const unistring before = Stored(u"City", 2);
    Enter(u"City");
    Answer("answer 1 item 101 0 item 102 1 item 104 none");
    Answer("answer 1");
    DoRecordCommand(Window(), kReplaceCommand, true);
    EXPECT_TRUE(AlertShownWith(u"The value of the field \"City\" is not valid."));
    EXPECT_EQ(Stored(u"City", 2), before);
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
}

} // namespace
