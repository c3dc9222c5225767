// The engine's save of an entry whose text is no value of the field's type:
// the validation handler is asked, the entry stays or goes back to the saved
// value, and the record never holds what the field cannot.
#include "EntrySession.h"
#include "SolutionFixture.h"

#include "dbcore/DBErrorDetails.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/DataEntryValidationHandler.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVWindowModel.h"

#include <functional>
#include <memory>

namespace {

using namespace OVTest;

/// Answers the validation alert as queued and keeps what it was shown.
class AnsweringHandler : public DataEntryValidationHandler {
public:
    int32_t ShowValidationAlert(const unistring&, bool showChoices, bool allowOverride) override {
        asked.push_back({showChoices, allowOverride});
        return answer;
    }
    int32_t answer{kKeepEditing};
    std::vector<std::pair<bool, bool>> asked;
};

class EntryObject : public ActiveObjectBase {
public:
    using ActiveObjectBase::ActiveObjectBase;
    DataEntryValidationHandler* GetValidationHandler(int32_t level, int32_t options) override {
        handler.Reset(true, level, options, 0, &GetWindow());
        return &handler;
    }
    AnsweringHandler handler;
};

class ValueRefusalTest : public SolutionTest<EntrySession<EntryObject>> {
protected:
    /// Adds a field of the type to the contacts and to their form layout.
    KTSerialKey<9> AddField(const char16_t* name, int32_t dataType) {
        KTSerialKey<9> field;
        EXPECT_FALSE(fileUser->GetFieldCatalog(keys.table)->CreateField(name, dataType, field).IsError());
        OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
        EXPECT_FALSE(form.Open().IsError());
        const KTSerialKey<9> object =
            form.AddFieldObject(DBFieldSpec(keys.occurrence, field), {130, 130 + 30.0 * ++added, 200, 20})
                .GetKey();
        EXPECT_FALSE(form.Commit().IsError());
        objects.push_back(object);
        return field;
    }
    unistring Stored(const KTSerialKey<9>& field) const {
        DBData value;
        EXPECT_FALSE(DBRecord(*fileUser, keys.table, keys.records[0]).GetFieldData(field, value).IsError());
        return value.GetAsText();
    }

    int added{0};
    std::vector<KTSerialKey<9>> objects;
};

TEST_F(ValueRefusalTest, ATextThatIsNoValueOfTheTypeIsRefusedUntilPutRightOrReverted) {
    struct Case {
        const char16_t* field;
        int32_t dataType;
        const char16_t* typed;
        const char16_t* stored; // none: refused
    };
    const Case cases[] = {
        {u"Since", DBField::kDataDate, u"2024-02-30", nullptr},
        {u"Since", DBField::kDataDate, u"2024-02-29", u"2024-02-29"},
        {u"Opens", DBField::kDataTime, u"25:99", nullptr},
        {u"Opens", DBField::kDataTime, u"25:30", u"25:30:00"},
        {u"Seen", DBField::kDataTimestamp, u"2024-02-29 24:00:00", nullptr},
        {u"Seen", DBField::kDataTimestamp, u"2024-02-29 23:59:00", u"2024-02-29 23:59:00"},
    };
    const KTSerialKey<9> fields[] = {AddField(u"Since", DBField::kDataDate),
                                     AddField(u"Opens", DBField::kDataTime),
                                     AddField(u"Seen", DBField::kDataTimestamp)};
    OVWindowModel* window = session.OpenWindow(*fileUser, true, false);
    ASSERT_NE(window, nullptr);
    auto& entry = static_cast<EntryObject&>(*window->GetActiveObject());
    for (const Case& c : cases) {
        SCOPED_TRACE(unistring(c.typed).ToUTF8());
        const size_t index = c.dataType - DBField::kDataDate;
        const unistring before = Stored(fields[index]);
        ASSERT_FALSE(window->GotoObject(objects[index]).IsError());
        ASSERT_FALSE(entry.SetText(c.typed).IsError());
        entry.handler.asked.clear();
        entry.handler.answer = DataEntryValidationHandler::kKeepEditing;
        const DBError error = window->CommitRecord();
        if (c.stored) {
            EXPECT_FALSE(error.IsError());
            EXPECT_TRUE(entry.handler.asked.empty());
            EXPECT_EQ(Stored(fields[index]), c.stored);
            continue;
        }
        // Asked with the choice to revert and without keeping the value; the
        // error names the field, and the entry goes on.
        EXPECT_EQ(entry.handler.asked, (std::vector<std::pair<bool, bool>>{{true, false}}));
        EXPECT_EQ(error.GetError(), DBError::kFieldValueNotValid);
        const DBFieldError* field = DBFieldError::Retrieve(error);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetFieldName(), c.field);
        EXPECT_TRUE(field->GetFieldSpec() == DBFieldSpec(keys.occurrence, fields[index]));
        EXPECT_EQ(field->GetFileUser(), fileUser.get());
        EXPECT_TRUE(entry.IsActive());
        EXPECT_EQ(entry.GetTextObj(), c.typed);
        EXPECT_EQ(Stored(fields[index]), before);
        // Reverting gives the saved value back and lets the entry go.
        entry.handler.answer = DataEntryValidationHandler::kRevertField;
        EXPECT_FALSE(window->CommitRecord().IsError());
        EXPECT_FALSE(entry.IsActive());
        EXPECT_EQ(Stored(fields[index]), before);
    }
}

TEST_F(ValueRefusalTest, LeavingTheRecordAnotherWayIsRefusedWhileTheEntryHoldsARefusedValue) {
    const KTSerialKey<9> field = AddField(u"Since", DBField::kDataDate);
    OVWindowModel* window = session.OpenWindow(*fileUser, true, false);
    ASSERT_NE(window, nullptr);
    auto& entry = static_cast<EntryObject&>(*window->GetActiveObject());
    const unistring before = Stored(field);
    // Each road that leaves the record: the refusal stops it, the window stays
    // on its layout and record, and the typed text waits to be put right.
    const std::pair<const char*, std::function<DBError()>> roads[] = {
        {"another layout", [&] { return window->GotoLayout(keys.listLayout); }},
        {"show all", [&] { return window->ShowAllRecords(); }},
    };
    for (const auto& [name, leave] : roads) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(window->GotoObject(objects[0]).IsError());
        ASSERT_FALSE(entry.SetText(u"2024-02-30").IsError());
        entry.handler.answer = DataEntryValidationHandler::kKeepEditing;
        EXPECT_EQ(leave().GetError(), DBError::kFieldValueNotValid);
        EXPECT_TRUE(window->GetLayoutKey() == keys.formLayout);
        EXPECT_TRUE(entry.IsActive());
        EXPECT_EQ(entry.GetTextObj(), u"2024-02-30");
        EXPECT_EQ(Stored(field), before);
        entry.handler.answer = DataEntryValidationHandler::kRevertField;
        EXPECT_FALSE(window->CommitRecord().IsError());
    }
}

} // namespace
