// A field that offers a value list: its items, the values chosen from it one
// a line in the field, and what the field's options add to the list.
#include "EntrySession.h"
#include "SolutionFixture.h"

#include "dbcore/DBRecord.h"
#include "dbcore/DBValueListCatalog.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"

#include <gtest/gtest.h>

namespace {

using namespace OVTest;
using Field = FieldLayoutObject;

// Each test calls Open and then enters the City object, because Active dereferences the window's
// active object without a check. The window pointer comes from the session and is not freed here.
class ValueListEntryTest : public SolutionTest<EntrySession<ActiveObjectBase>> {
protected:
    /// The form's City field shown as `display` with the field options,
    /// offering the list "Tags"; the window opened on the form.
    void Open(int32_t display, uint32_t flags) {
        ASSERT_FALSE(fileUser->GetValueListCatalog()
                         .CreateValueList(u"Tags", {u"Red", u"Green", u"-", u"Blue"}, tags)
                         .IsError());
        OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
        ASSERT_FALSE(form.Open().IsError());
        for (const auto& object : form.GetObjectStore()) {
            auto* field = dynamic_cast<Field*>(object.get());
            // Passes over objects that are not fields and fields other than City. The key kept
            // below is that of the layout object, which GotoObject takes, and not the key of the
            // database field.
            if (!field || !(field->GetFieldSpec().GetFieldKey() == keys.city)) continue;
            field->SetValueListKey(tags);
            field->SetDisplayType(display);
            field->SetFieldFlags(flags);
            city = field->GetKey();
        }
        // The changed form has to be in the file before the window goes to it, since this OVLayout
        // is local to the helper.
        ASSERT_FALSE(form.Commit().IsError());
        window = session.OpenWindow(*fileUser, false, true);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->GotoLayout(keys.formLayout).IsError());
    }
    ActiveObjectBase& Active() const { return *window->GetActiveObject(); }
    static DBData Text(const char16_t* text) {
        DBData value;
        value.SetAsText(text);
        return value;
    }
    // Reads the first record through a DBRecord of its own, so it shows what has been stored and
    // not the text still being edited in the window.
    unistring Stored() const {
        DBData value;
        EXPECT_FALSE(DBRecord(*fileUser, keys.table, keys.records[0]).GetFieldData(keys.city, value).IsError());
        return value.GetAsText();
    }

    OVWindowModel* window{nullptr};
    KTSerialKey<9> tags, city;
};

TEST_F(ValueListEntryTest, ChoicesAreAddedRemovedAndReplacedOneALine) {
    // An ASSERT that fails inside Open ends only Open. The wrapper ends the test as well, before
    // it uses a window that may be null.
    ASSERT_NO_FATAL_FAILURE(Open(Field::kCheckBoxSet, 0));
    ASSERT_FALSE(window->GotoObject(city).IsError());
    ASSERT_EQ(Active().GetKind(), ActiveObjectBase::kOptionSetKind);
    ASSERT_EQ(Active().GetValueList(), tags);

    struct Step {
        const char16_t* value;
        bool exclusive;
        bool select;
        const char16_t* text;
    };
    // Values are kept in the order chosen, not in the list's order: choosing Red again moves it
    // behind Blue. Deselecting Blue then leaves Red, the exclusive Green replaces everything, and
    // Blue is added after it.
    const Step steps[] = {
        {u"Red", false, true, u"Red"},         {u"Blue", false, true, u"Red\rBlue"},
        {u"Red", false, true, u"Blue\rRed"},   {u"Blue", false, false, u"Red"},
        {u"Green", true, true, u"Green"},      {u"Blue", false, true, u"Green\rBlue"},
    };
    for (const Step& s : steps) {
        ASSERT_FALSE(Active().PutValueListEntry(Text(s.value), s.exclusive, s.select, false).IsError());
        EXPECT_EQ(Active().GetTextObj(), s.text) << unistring(s.value).ToUTF8();
    }
    // The rows held, in the list's order; the separator is never one.
    EXPECT_EQ(Active().FindValueListSelection(), (std::vector<size_t>{1, 3}));
    // The steps passed false as their last argument, which changes the text being edited but not
    // the record. The call below passes true, which stores the value and leaves the object no
    // longer dirty.
    EXPECT_EQ(Stored(), u"");
    ASSERT_FALSE(Active().PutValueListEntry(Text(u"Red"), false, true, true).IsError());
    EXPECT_EQ(Stored(), u"Green\rBlue\rRed");
    EXPECT_FALSE(Active().IsDirty());
}

TEST_F(ValueListEntryTest, TheFieldsOptionsAddTheOtherValueAndEditValuesItems) {
    ASSERT_NO_FATAL_FAILURE(Open(Field::kRadioButtonSet, Field::kOtherValueFlag | Field::kEditValuesFlag));
    ASSERT_FALSE(window->GotoObject(city).IsError());
    ASSERT_TRUE(Active().CanEditValueList());
    struct Item {
        size_t n;
        const char16_t* value;
        bool other;
        bool edit;
        int32_t error;
    };
    // The list's own items, separator included, have indexes 0 to 3. The field's options add the
    // other value at 4 and the edit item at 5, both without text, and 6 is past the end.
    const Item items[] = {{0, u"Red", false, false, 0},     {2, u"-", false, false, 0},
                          {4, u"", true, false, 0},         {5, u"", false, true, 0},
                          {6, u"", false, false, DBError::kDataMissing}};
    for (const Item& item : items) {
        DBData value;
        // Both start as true, so the false expected for plain items, and for the index past the
        // end, has to be written by the call.
        bool other = true, edit = true;
        EXPECT_EQ(Active().GetValueListItem(item.n, value, other, edit).GetError(), item.error) << item.n;
        EXPECT_EQ(value.GetAsText(), item.value) << item.n;
        EXPECT_EQ(other, item.other) << item.n;
        EXPECT_EQ(edit, item.edit) << item.n;
    }
    // The list is read once and held until reset.
    DBValueListIter* held = Active().GetValueListIter();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(Active().GetValueListIter(), held);
    Active().ResetValueListIter();
    EXPECT_FALSE(Active().HasValueListIter());
}

TEST_F(ValueListEntryTest, TypingCompletesInEditBoxesThatAskForItButNeverInFindMode) {
    ASSERT_NO_FATAL_FAILURE(Open(Field::kEditBox, Field::kAutoCompleteFlag));
    ASSERT_FALSE(window->GotoObject(city).IsError());
    EXPECT_TRUE(Active().HasFlag(ActiveObjectBase::kAutoCompleteFlag));
    ASSERT_FALSE(window->EnterFindMode(true).IsError());
    // The field is entered again so that the flag is checked on an object made active in find
    // mode. The field's own option is still set, so the mode alone turns completion off.
    ASSERT_FALSE(window->GotoObject(city).IsError());
    EXPECT_FALSE(Active().HasFlag(ActiveObjectBase::kAutoCompleteFlag));
}

} // namespace
