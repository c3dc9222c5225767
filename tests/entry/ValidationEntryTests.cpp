// A field's validation rules, met as its user meets them: a value typed into
// the form or into the table view's row and left with Tab, or a file of
// values imported. What the record then holds is read back from the file.
#include "EntryFixture.h"

#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBValueListCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/ActiveObject.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/LayoutObjectView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVImportManager.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Named: the folder's tests are compiled together, and their helpers share names.
namespace validation_entry {

using Quarn::DBField;
using Quarn::unistring;
using Testing::ScriptedUser;

constexpr uint32_t kBackspaceKey = 0x08;
constexpr uint32_t kEndKey = 0x23;
constexpr int kScrollBarRoom = 40;
/// The field-level validation alerts: with the value kept on request, and without.
constexpr int kOverrideAlert = 2507;
constexpr int kRefusalAlert = 2509;
constexpr int kKeepOrOkButton = 1;

/// The ways a value reaches the record.
enum class Road { kForm, kTable, kImport };

const char* RoadName(Road road) {
    return road == Road::kForm ? "form" : road == Road::kTable ? "table view" : "import";
}

/// An import of one column into one field, the rest of the map left out.
class OneColumnImport : public Quarn::OVImportManager {
public:
    OneColumnImport(Quarn::OVWindowModel& window, Quarn::KTSerialKey<9> field)
        : Quarn::OVImportManager(window), mField(field) {}
    Quarn::DBError RunMappingDialog() override {
        for (Quarn::OVImportFieldMapEntry& entry : GetOptions().GetFieldMap())
            entry.kind = Quarn::OVImportFieldMapEntry::kDoNotImport;
        auto& map = GetOptions().GetFieldMap();
        const auto at =
            std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.fieldKey == mField; });
        if (at == map.end()) return Quarn::DBError(Quarn::DBError::kDataMissing);
        // The field goes first, where the file's one column is.
        Quarn::OVImportFieldMapEntry entry = *at;
        map.erase(at);
        entry.kind = Quarn::OVImportFieldMapEntry::kImport;
        map.insert(map.begin(), entry);
        return Quarn::DBError();
    }

private:
    Quarn::KTSerialKey<9> mField;
};

class ValidationEntryTest : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        // Wide enough that the table view shows every column the cases type into.
        ScriptedUser::QueueInput(Testing::Input::ResizeWindow(1900, 900));
        PlayUser();
        ShowWindow();
        ScriptedUser::Reset();
    }
    Quarn::OVFileUser& File() const { return Window()->GetFileUser(); }
    Quarn::KTSerialKey<9> Table() const { return Window()->GetRowSet()->GetTableKey(); }
    Quarn::DBFieldCatalog& Fields() const { return *File().GetFieldCatalog(Table()); }
    Quarn::KTSerialKey<9> Key(const char16_t* name) const {
        Quarn::KTSerialKey<9> key;
        EXPECT_TRUE(Fields().GetKeyByName(name, key)) << unistring(name).ToUTF8();
        return key;
    }
    /// The value the file keeps in the field of the record.
    unistring Stored(const char16_t* name, const Quarn::KTSerialKey<9>& record) const {
        Quarn::DBData value;
        EXPECT_FALSE(Quarn::DBRecord(File(), Table(), record).GetFieldData(Key(name), value).IsError());
        return value.GetAsText();
    }
    void Put(const char16_t* name, const Quarn::KTSerialKey<9>& record, const unistring& text) const {
        Quarn::DBRecord changed(File(), Table(), record);
        Quarn::DBData value;
        ASSERT_FALSE(value.SetAsText(text, DBField(Fields(), Key(name)).GetDataType()).IsError());
        ASSERT_FALSE(changed.SetFieldData(Key(name), value).IsError());
        ASSERT_FALSE(changed.Commit().IsError());
    }
    std::vector<std::pair<int, unistring>> AlertsShown() const {
        std::vector<std::pair<int, unistring>> alerts;
        for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
            if (entry.shown.kind == Testing::ShownKind::kAlert)
                alerts.emplace_back(entry.shown.id, entry.shown.text);
        return alerts;
    }
    /// The user clicks into the field of the first record (goes to it as
    /// Tab does where the table's column lies at the window's right edge) and
    /// empties it.
    void ClickAndEmpty(const char16_t* name) const {
        const Quarn::LayoutObject* field = Field(name);
        LayoutObjectView* view = field ? ViewOf(*LayoutRoot(), *field) : nullptr;
        ASSERT_NE(view, nullptr);
        const Quarn::CoordPoint centre = CentreOf(view);
        // The window's right edge holds its scroll bar.
        if (centre.x < Top()->GetBounds().Right() - kScrollBarRoom)
            ScriptedUser::QueueInput(Testing::Input::Click(int(centre.x), int(centre.y)));
        else
            ASSERT_FALSE(Window()->GotoObject(field->GetKey()).IsError());
        ScriptedUser::QueueInput(Testing::Input::Key(kEndKey));
        for (int i = 0; i < 40; ++i)
            ScriptedUser::QueueInput(Testing::Input::Key(kBackspaceKey));
    }
    /// The user clicks into the field of the first record, empties it, types
    /// the text and presses Tab, answering the alert that comes with the
    /// button (none: no alert is expected).
    void TypeInto(const char16_t* name, const unistring& text, int button) {
        ClickAndEmpty(name);
        if (!text.empty()) ScriptedUser::QueueInput(Testing::Input::Type(text));
        ScriptedUser::QueueInput(Testing::Input::Key(kTabKey));
        if (button) ScriptedUser::Queue(Testing::Answer::Button(button));
        PlayUser();
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
    }
    /// Imports a file of one column holding the text into the field; the
    /// records read, imported and skipped.
    std::array<int64_t, 3> Import(const char16_t* name, const unistring& text) {
        const std::string path = mFolder.Append("values.csv");
        std::ofstream(path, std::ios::binary) << text.ToUTF8() << "\r\n";
        OneColumnImport import(*Window(), Key(name));
        EXPECT_FALSE(import.SetupImport(Quarn::UniversalPath::FromPlatform(path), false, false).IsError());
        EXPECT_FALSE(import.PerformImport(Quarn::OVTranslationData::FTNone).IsError());
        return {import.GetRecordsRead(), import.GetRecordsImported(), import.GetRecordsSkipped()};
    }
    /// The records of the table, in creation order.
    std::vector<Quarn::KTSerialKey<9>> Records() const {
        std::vector<Quarn::KTSerialKey<9>> keys;
        Quarn::RefCountedObjPtr<Quarn::DBRowSet> all;
        EXPECT_FALSE(File().FindAll(Window()->GetRowSet()->GetTableAliasKey(), all).IsError());
        for (uint64_t offset = 1; all && offset <= all->GetRowCount(); ++offset)
            keys.push_back(all->GetRowKey(offset));
        return keys;
    }

    Testing::TemporaryFolder mFolder;
};

TEST_F(ValidationEntryTest, EachRuleKeepsOutWhatFailsItUnlessTheUserMayAndDoesKeepIt) {
    Quarn::KTSerialKey<9> categories;
    ASSERT_TRUE(File().GetValueListCatalog().GetKeyByName(u"Categories", categories));
    const Quarn::KTSerialKey<9> occurrence = Window()->GetRowSet()->GetTableAliasKey();
    struct Case {
        const char* rule;
        const char16_t* field;
        std::function<void(DBField&)> set;
        unistring failing;
        unistring passing;
    };
    const std::vector<Case> cases = {
        {"strict number", u"Phone", [](DBField& f) { f.SetValidationOptions(DBField::kValidStrictNumber); },
         u"555-01x", u"5550199"},
        {"strict date", u"Email", [](DBField& f) { f.SetValidationOptions(DBField::kValidStrictDate); },
         u"next spring", u"2026-04-01"},
        {"not empty", u"Company", [](DBField& f) { f.SetValidationOptions(DBField::kValidNotEmpty); }, u"",
         u"Acme"},
        // Bram's record, the second, is Oakhollow Timber's.
        {"unique", u"Company", [](DBField& f) { f.SetValidationOptions(DBField::kValidUnique); },
         u"oakhollow timber", u"Acme"},
        {"existing", u"Company", [](DBField& f) { f.SetValidationOptions(DBField::kValidExisting); }, u"Acme",
         u"Oakhollow Timber"},
        {"value list", u"Phone",
         [&](DBField& f) {
             f.SetValidValueListKey(categories);
             f.SetValidationOptions(DBField::kValidValueList);
         },
         u"Vendor", u"Partner"},
        {"range of numbers", u"Orders",
         [](DBField& f) {
             f.SetValidRangeValues(u"1", u"100");
             f.SetValidationOptions(DBField::kValidRange);
         },
         u"250", u"99"},
        {"range of texts", u"Company",
         [](DBField& f) {
             f.SetValidRangeValues(u"b", u"m");
             f.SetValidationOptions(DBField::kValidRange);
         },
         u"Acme", u"Harbour"},
        {"calculation", u"Phone",
         [&](DBField& f) {
             ASSERT_FALSE(
                 f.SetCalculation(DBField::kCalcValidation, occurrence, u"Length ( Phone ) > 3", 0, {})
                     .IsError());
             f.SetValidationOptions(DBField::kValidCalc);
         },
         u"12", u"1234"},
        {"maximum length", u"Company",
         [](DBField& f) {
             f.SetValidMaxDataLength(5);
             f.SetValidationOptions(DBField::kValidMaxLength);
         },
         u"Quillfeather", u"Acme"},
    };
    const Quarn::KTSerialKey<9> first = Records().front();
    for (const Case& c : cases) {
        for (const bool always : {false, true}) {
            for (const bool overridable : {true, false}) {
                for (const Road road : {Road::kForm, Road::kTable, Road::kImport}) {
                    SCOPED_TRACE(testing::Message() << c.rule << (always ? ", always" : ", during entry")
                                                    << (overridable ? ", may keep" : ", may not keep") << ", "
                                                    << RoadName(road));
                    const unistring saved = Stored(c.field, first);
                    DBField field(Fields(), Key(c.field));
                    c.set(field);
                    uint32_t options = field.GetValidationOptions();
                    if (always) options |= DBField::kValidAlways;
                    if (!overridable) options |= DBField::kValidAllowOverride;
                    ASSERT_FALSE(field.SetValidationOptions(options).IsError());
                    ASSERT_FALSE(Window()
                                     ->SetViewStyle(road == Road::kTable ? Quarn::DataEntryView::kTableView
                                                                         : Quarn::DataEntryView::kFormView)
                                     .IsError());
                    Render();
                    ScriptedUser::Reset();

                    for (const bool fails : {true, false}) {
                        const unistring& value = fails ? c.failing : c.passing;
                        if (road == Road::kImport) {
                            // An empty line is no record: the rule on empty values is typed only.
                            if (value.empty()) continue;
                            const size_t before = Records().size();
                            const auto counts = Import(c.field, value);
                            const bool kept = !fails || !always;
                            EXPECT_EQ(counts, (std::array<int64_t, 3>{1, kept ? 1 : 0, kept ? 0 : 1}))
                                << value.ToUTF8();
                            ASSERT_EQ(Records().size(), before + (kept ? 1 : 0));
                            if (kept) {
                                EXPECT_EQ(Stored(c.field, Records().back()), value);
                                // The next road meets the table as it was.
                                ASSERT_FALSE(
                                    Quarn::DBRecord(File(), Table(), Records().back()).Delete().IsError());
                            }
                            ASSERT_FALSE(Window()->ShowAllRecords().IsError());
                            ASSERT_FALSE(Window()->SelectRow(1).IsError());
                            continue;
                        }
                        TypeInto(c.field, value, fails ? kKeepOrOkButton : 0);
                        const auto alerts = AlertsShown();
                        ScriptedUser::Reset();
                        if (!fails) {
                            EXPECT_TRUE(alerts.empty()) << value.ToUTF8();
                            EXPECT_EQ(Stored(c.field, first), value);
                            Put(c.field, first, saved);
                            continue;
                        }
                        ASSERT_EQ(alerts.size(), 1u)
                            << value.ToUTF8() << " " << (alerts.empty() ? "" : alerts[0].second.ToUTF8());
                        EXPECT_EQ(alerts[0].first, overridable ? kOverrideAlert : kRefusalAlert);
                        EXPECT_NE(alerts[0].second.find(unistring(u"\"") + c.field + u"\""), unistring::npos)
                            << alerts[0].second.ToUTF8();
                        if (overridable) {
                            // Kept all the same.
                            EXPECT_EQ(Stored(c.field, first), value);
                        } else {
                            // Refused: the value is not stored, and the user is still in the field with it.
                            EXPECT_EQ(Stored(c.field, first), saved);
                            ASSERT_TRUE(Active().IsActive());
                            EXPECT_EQ(Active().GetLayoutObj(), Field(c.field));
                            EXPECT_EQ(Active().GetTextObj(), value);
                            (void)Window()->Abort();
                        }
                        // The next road starts from the record as it was.
                        Put(c.field, first, saved);
                    }
                    (void)Window()->Abort();
                    ASSERT_FALSE(field.SetValidationOptions(0).IsError());
                }
            }
        }
    }
}

// Twelve characters the input method commits into a field of at most five
// are taken while composing and refused when the field is left, as typed ones are.
TEST_F(ValidationEntryTest, AnInputMethodsLongCommitIsRefusedWhenTheFieldIsLeft) {
    const Quarn::KTSerialKey<9> first = Records().front();
    const unistring saved = Stored(u"Company", first);
    DBField field(Fields(), Key(u"Company"));
    ASSERT_FALSE(field.SetValidMaxDataLength(5).IsError());
    ASSERT_FALSE(
        field.SetValidationOptions(DBField::kValidMaxLength | DBField::kValidAllowOverride).IsError());
    const unistring committed = u"\u6771\u4eac\u90fd\u5343\u4ee3\u7530\u533a\u4e38\u306e\u5185\u4e00\u4e01";
    ClickAndEmpty(u"Company");
    Testing::Input compose(Testing::InputKind::kCompose);
    compose.text = committed;
    Testing::Input commit(Testing::InputKind::kCommit);
    commit.text = committed;
    ScriptedUser::QueueInput(compose);
    ScriptedUser::QueueInput(commit);
    ScriptedUser::QueueInput(Testing::Input::Key(kTabKey));
    ScriptedUser::Queue(Testing::Answer::Button(kKeepOrOkButton));
    PlayUser();
    const auto alerts = AlertsShown();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, kRefusalAlert);
    EXPECT_EQ(alerts[0].second,
              u"The field \"Company\" takes at most 5 characters; \"" + committed + u"\" has 12.");
    EXPECT_EQ(Active().GetTextObj(), committed);
    EXPECT_EQ(Stored(u"Company", first), saved);
}

// A field the user may not change says so once when typed into, not once a
// key: five characters give one alert, and the record keeps its value.
TEST_F(ValidationEntryTest, AProhibitedFieldTellsOnceForAllTheKeysTyped) {
    const Quarn::KTSerialKey<9> first = Records().front();
    const unistring saved = Stored(u"Company", first);
    ASSERT_FALSE(DBField(Fields(), Key(u"Company")).SetOptions(DBField::kOptionProhibitModify).IsError());
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const Quarn::LayoutObject* field = Field(u"Company");
        ASSERT_NE(field, nullptr);
        ASSERT_FALSE(Window()->GotoObject(field->GetKey()).IsError());
        ScriptedUser::QueueInput(Testing::Input::Type(u"Paris"));
        ScriptedUser::Queue(Testing::Answer::Button(kKeepOrOkButton));
        ScriptedUser::QueueInput(Testing::Input::Key(kTabKey));
        PlayUser();
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
        // Entered again, the field tells again.
        EXPECT_EQ(AlertsShown().size(), 1u);
        ScriptedUser::Reset();
        EXPECT_EQ(Stored(u"Company", first), saved);
    }
}

} // namespace validation_entry
