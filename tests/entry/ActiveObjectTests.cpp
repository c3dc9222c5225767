/*
 * Drives field entry through the active object of a document window and checks what it holds from
 * entry to exit. Entering an object by its key sets its kind and owner and loads its text; keys
 * then go to the handler of that kind, and drop-down lists open or close at idle time. An edit
 * stays in the entry until it is saved or committed, and leaving with false drops it, so many
 * tests enter the object again to see what the record holds. The value list tests at the end build
 * on the same helpers, adding field objects with lists of their own.
 */
#include "DocWindowFixture.h"

#include "basekit/ResourceModule.h"
#include "dbcore/DBError.h"
#include "dbcore/DBResource.h"
#include "headless/Clock.h"
#include "dbcore/DBValueListCatalog.h"
#include "definitions/OVFieldPopupMenu_Win.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "entry/ActiveObject.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XEvt.h"
#include "platkit/XKeyDown.h"
#include "scripting/ScriptRuntime.h"
#include "headless/Clock.h"
#include "viewkit/ViewEvent.h"

#include <cwctype>
#include <memory>
#include <vector>

namespace {

using Quarn::ActiveObjectBase;
using Quarn::LayoutObject;
using Quarn::LayoutObjectFactory;

class ActiveObjectTest : public DocWindowFixture {
protected:
    // The active object is looked up through the current window at each call, so the helper keeps
    // working after a test has put a new window in its place.
    ActiveObject& Active() const {
        auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject());
        EXPECT_NE(active, nullptr);
        return *active;
    }
    Quarn::LayoutObjectStore& Store() const { return window->GetLayout()->GetObjectStore(); }
    /// The layout's field object of the sample's field with this name.
    LayoutObject* Field(const char16_t* name) const {
        // The comparison uses the name of the field behind the object, resolved through the
        // window's file. The first match in store order is returned, and a name without a match
        // records a failure and gives null.
        for (const auto& object : Store()) {
            if (object->GetType() == LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == name)
                return object.get();
        }
        ADD_FAILURE() << "no field";
        return nullptr;
    }
    // A refusal and an error are two different things: an object that takes no entry gives false
    // with no error. The null argument means that no event caused the entry, which matters for
    // buttons.
    bool Enter(const LayoutObject& object) {
        bool entered = false;
        EXPECT_FALSE(Active()
                         .EnterObject(object.GetKey(), 1, Quarn::KTSerialKey<9>(), 0, nullptr, entered, 0)
                         .IsError());
        return entered;
    }
    // The store takes ownership of the new object, and the reference returned is to the one in the
    // store. Objects added this way may lie on top of one another, as the tests enter them by key
    // and not by position.
    LayoutObject& Add(int32_t type, const Quarn::KTAbstractKey& parent = LayoutObject::kNoObjectKey) {
        std::unique_ptr<LayoutObject> object = LayoutObjectFactory::Create(type);
        object->SetParentKey(parent);
        object->SetBounds({20, 420, 60, 20});
        return Store().Add(std::move(object));
    }
    static ViewEvent Key(uint32_t virtualKey, char16_t character = 0, uint64_t modifiers = 0) {
        ViewEvent event{ViewEvent::Kind::KeyDown};
        event.virtualKey = virtualKey;
        event.character = character;
        event.modifiers = modifiers;
        return event;
    }
};

TEST_F(ActiveObjectTest, EnteringAnObjectRecordsItsKindOwnerAndValue) {
    struct Case {
        const char16_t* field;
        int32_t kind;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"First Name", ActiveObjectBase::kTextKind, u"Ada"},
        {u"Orders", ActiveObjectBase::kTextKind, u"42"},
        {u"Photo", ActiveObjectBase::kContainerKind, u""},
    };
    for (const Case& c : cases) {
        // The fields are entered one after another without an exit between, so each entry also has
        // to replace the state of the last. Orders gives its 42 as text, and a container has a
        // kind of its own and no text.
        LayoutObject* field = Field(c.field);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(Enter(*field)) << Quarn::unistring(c.field).ToUTF8();
        EXPECT_EQ(Active().GetKind(), c.kind) << Quarn::unistring(c.field).ToUTF8();
        EXPECT_EQ(Active().GetOwner(), ActiveObjectBase::kDataEntryOwner);
        EXPECT_EQ(Active().GetObjKey(), field->GetKey());
        EXPECT_EQ(Active().GetTextObj(), c.text) << Quarn::unistring(c.field).ToUTF8();
        EXPECT_EQ(Active().GrabWriteAccess().GetError(), 0);
    }
    // Entering another object leaves the first; a text label takes no entry.
    LayoutObject* label = nullptr;
    for (const auto& object : Store())
        if (object->GetType() == LayoutObject::kTextObject) label = object.get();
    ASSERT_NE(label, nullptr);
    // The refused entry still ends the one before it: the last field entered is Photo, and
    // afterwards nothing is active.
    EXPECT_FALSE(Enter(*label));
    EXPECT_FALSE(Active().IsActive());

    struct ObjectCase {
        int32_t type;
        int32_t kind;
    };
    for (const ObjectCase& c : {ObjectCase{LayoutObject::kButtonObject, ActiveObjectBase::kButtonKind},
                                ObjectCase{LayoutObject::kTabPanelObject, ActiveObjectBase::kPanelTabKind},
                                ObjectCase{LayoutObject::kPortalObject, ActiveObjectBase::kPortalRowKind},
                                ObjectCase{LayoutObject::kPopoverObject, ActiveObjectBase::kPopoverKind},
                                ObjectCase{LayoutObject::kExternalObject, ActiveObjectBase::kExternalKind}}) {
        LayoutObject& object = Add(c.type);
        ASSERT_TRUE(Enter(object)) << c.type;
        EXPECT_EQ(Active().GetKind(), c.kind) << c.type;
        EXPECT_EQ(Active().GetOwner(), ActiveObjectBase::kDataEntryOwner);
    }

    // A click on a button runs it rather than entering it.
    LayoutObject& button = Add(LayoutObject::kButtonObject);
    const ViewEvent click{ViewEvent::Kind::MouseDown};
    // The flag starts as true so that the call has to clear it. The same kind of button was
    // entered just above with no event, which leaves the click as the reason for the refusal.
    bool entered = true;
    ASSERT_FALSE(
        Active().EnterObject(button.GetKey(), 1, Quarn::KTSerialKey<9>(), 0, &click, entered, 0).IsError());
    EXPECT_FALSE(entered);

    // Outside browse and find mode nothing is entered.
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    // In layout mode the attempt is an error, unlike the text label, which gives no error and just
    // isn't entered.
    EXPECT_EQ(Active()
                  .EnterObject(Field(u"City")->GetKey(), 1, Quarn::KTSerialKey<9>(), 0, nullptr, entered, 0)
                  .GetError(),
              Quarn::DBError::kInvalidRequest);
}

TEST_F(ActiveObjectTest, AButtonBarIsEnteredAtItsFirstSegmentThatMayBeEntered) {
    LayoutObject& bar = Add(LayoutObject::kButtonBarObject);
    LayoutObject& hidden = Add(LayoutObject::kButtonObject, bar.GetKey());
    // The condition 1 is true, so the first segment is hidden and passed over. The entry goes to
    // the second although the third would do as well, and both key and kind are then the
    // segment's, not the bar's.
    hidden.SetHideCondition(u"1");
    LayoutObject& second = Add(LayoutObject::kButtonObject, bar.GetKey());
    Add(LayoutObject::kButtonObject, bar.GetKey());
    ASSERT_TRUE(Enter(bar));
    EXPECT_EQ(Active().GetObjKey(), second.GetKey());
    EXPECT_EQ(Active().GetKind(), ActiveObjectBase::kButtonKind);

    // A bar without a segment to enter is entered as itself.
    LayoutObject& empty = Add(LayoutObject::kButtonBarObject);
    ASSERT_TRUE(Enter(empty));
    EXPECT_EQ(Active().GetObjKey(), empty.GetKey());
}

TEST_F(ActiveObjectTest, KeysGoToTheHandlerOfTheEnteredKind) {
    constexpr uint32_t kVkDelete = 0x2E;
    struct Case {
        int32_t kind;
        ViewEvent key;
        bool consumed;
    };
    const Case cases[] = {
        {ActiveObjectBase::kNoObject, Key(0, u'a'), false},
        // The text handler takes every key; buttons and panels answer for themselves.
        {ActiveObjectBase::kTextKind, Key(0, u'a'), true},
        {ActiveObjectBase::kButtonKind, Key(0, u'a'), false},
        {ActiveObjectBase::kPanelTabKind, Key(0, u'a'), false},
        // Containers, option sets, pop-up menus and portal rows consume every key.
        {ActiveObjectBase::kContainerKind, Key(0, u'a'), true},
        {ActiveObjectBase::kInteractiveContainerKind, Key(0, u'a'), true},
        {ActiveObjectBase::kOptionSetKind, Key(0, u'a'), true},
        {ActiveObjectBase::kPopupMenuKind, Key(0, u'a'), true},
        {ActiveObjectBase::kPortalRowKind, Key(0, u'a'), true},
        {ActiveObjectBase::kPortalRowKind, Key(kVkDelete), true},
        {ActiveObjectBase::kExitedKind, Key(0, u'a'), false},
        {ActiveObjectBase::kExternalKind, Key(0, u'a'), false},
    };
    for (const Case& c : cases) {
        // The kind is set directly on the same City field in each case, so the kind alone decides
        // which handler answers. The field's own type plays no part in the result.
        ASSERT_FALSE(Active().Enter(c.kind, Field(u"City")->GetKey()).IsError());
        // Both ways in have to give the same answer for the same key. A key that is not consumed
        // stays available to whoever sent it.
        EXPECT_EQ(Active().HandleKeyDown(c.key), c.consumed) << c.kind;
        EXPECT_EQ(Active().HandleKey(c.key), c.consumed) << c.kind;
        // Clearing the state here keeps one case's kind and text from reaching the next.
        Active().ResetState();
    }
}

TEST_F(ActiveObjectTest, LeavingFollowsTheOwner) {
    struct Case {
        int32_t owner;
        bool statusRefresh;
    };
    for (const Case& c :
         {Case{ActiveObjectBase::kDataEntryOwner, true}, Case{ActiveObjectBase::kLayoutOwner, false},
          Case{ActiveObjectBase::kTableViewOwner, false}}) {
        ASSERT_TRUE(Enter(*Field(u"City")));
        // Entry makes data entry the owner, so the owner under test is set afterwards and before
        // the exit that depends on it.
        Active().SetOwner(c.owner);
        window->FlushPendingUpdates();
        const uint32_t before = window->GetPendingUpdates();
        ASSERT_FALSE(Active().ExitObject(true).IsError());
        EXPECT_FALSE(Active().IsActive()) << c.owner;
        // The expression keeps bit 0x200 if it is set now and was not set before the exit.
        // Flushing first clears what the entry asked for; otherwise the bit could already be there
        // and the exit's own request would go unseen.
        EXPECT_EQ((window->GetPendingUpdates() & ~before & 0x200) != 0, c.statusRefresh) << c.owner;
    }
}

TEST_F(ActiveObjectTest, DropDownsOpenAndCloseAtTheNextIdlePass) {
    Quarn::KTSerialKey<9> valueList;
    ASSERT_FALSE(window->GetFileUser()
                     .GetValueListCatalog()
                     .CreateValueList(u"Kinds", {u"Customer", u"Partner"}, valueList)
                     .IsError());
    // The sample's field object is left alone. A second object with the same field is added and
    // given the drop-down display and the new value list.
    auto list = std::make_unique<Quarn::FieldLayoutObject>();
    list->SetFieldSpec(Field(u"Category")->GetFieldSpec());
    list->SetDisplayType(Quarn::FieldLayoutObject::kDropDownList);
    list->SetValueListKey(valueList);
    LayoutObject* category = &Store().Add(std::move(list));
    window->ShowWindow();
    // The window is shown and checked to be in front before the entry, so the entry happens in a
    // window the user could be typing in.
    ASSERT_TRUE(window->IsFrontWindow());
    ASSERT_TRUE(Enter(*category));
    // Entering merely notes that the list is to open. The idle pass opens it and clears the note,
    // so code running right after an entry must not expect the list to be there.
    EXPECT_TRUE(Active().HasFlag(ActiveObjectBase::kOpenDropDownAtIdleFlag));
    EXPECT_FALSE(Active().IsDropDownShown());
    Active().DoIdle();
    EXPECT_FALSE(Active().HasFlag(ActiveObjectBase::kOpenDropDownAtIdleFlag));
    EXPECT_TRUE(Active().IsDropDownShown());

    // A list that is not busy in a callback of its own closes at once.
    Active().CloseDropDown(false, false);
    EXPECT_FALSE(Active().IsDropDownShown());

    // A close request closes it at the idle pass.
    Active().ToggleDropDown();
    EXPECT_TRUE(Active().IsDropDownShown());
    Active().SetFlag(ActiveObjectBase::kCloseDropDownAtIdleFlag, true);
    // Setting the flag changes nothing on the screen by itself; the list stays open until DoIdle
    // has run, which also clears the request.
    EXPECT_TRUE(Active().IsDropDownShown());
    Active().DoIdle();
    EXPECT_FALSE(Active().HasFlag(ActiveObjectBase::kCloseDropDownAtIdleFlag));
    EXPECT_FALSE(Active().IsDropDownShown());
    EXPECT_FALSE(Active().HasOpenPopup());

    // A field left while its list is to open closes the list without applying it.
    Active().SetFlag(ActiveObjectBase::kOpenDropDownAtIdleFlag, true);
    ASSERT_FALSE(Active().SetText(u"Partner").IsError());
    // Leaving with false drops the edit. The idle pass that follows finds the request to open but
    // no entered field, so it clears the request and shows no list. Entering again gives Customer,
    // which shows that Partner never reached the record.
    ASSERT_FALSE(Active().ExitObject(false).IsError());
    Active().DoIdle();
    EXPECT_FALSE(Active().HasFlag(ActiveObjectBase::kOpenDropDownAtIdleFlag));
    EXPECT_FALSE(Active().IsDropDownShown());
    ASSERT_TRUE(Enter(*category));
    EXPECT_EQ(Active().GetTextObj(), u"Customer");
}

TEST_F(ActiveObjectTest, Error307DropsTheEditOnlyOnAnExplicitAnswer) {
    struct Case {
        int answer; // -1: no alert could be made
        bool kept;
    };
    // Button 2 keeps the edit and button 1 drops it. Without an alert there is no answer at all,
    // and the edit is then kept as with button 2, so that no typed text is lost by default.
    for (const Case& c : {Case{2, true}, Case{1, false}, Case{-1, true}}) {
        LayoutObject* city = Field(u"City");
        ASSERT_TRUE(Enter(*city));
        ASSERT_FALSE(Active().SetText(u"Elsewhere").IsError());
        // An empty resource module takes the place of the current one, so no alert can be made.
        // The saved pointer keeps the real module alive meanwhile, and it is put back straight
        // after the call, before anything else needs a resource.
        std::shared_ptr<const Quarn::ResourceModule> saved = Quarn::ResourceModule::GetCurrent();
        if (c.answer < 0)
            Quarn::ResourceModule::SetCurrent(
                Quarn::ResourceModule::FromBytes(Quarn::ResourceModule::Encode({})));
        else
            Testing::ScriptedUser::Queue(Testing::Answer::Button(c.answer));
        Active().HandleError(Quarn::DBError(307));
        Quarn::ResourceModule::SetCurrent(saved);
        if (c.answer >= 0) {
            // The engine's question in its own words and buttons.
            const Testing::TranscriptEntry& asked = Testing::ScriptedUser::GetTranscript().back();
            EXPECT_EQ(asked.shown.id, 1011);
            EXPECT_EQ(asked.shown.text.ToUTF8(),
                      "This record was changed by another user while you edited it. Revert it to the saved "
                      "version? Your changes to it will be lost.");
        }

        // Dropping the edit also ends the entry, so there is no text to read after button 1. In
        // the other two cases the entry is still open and has to be left with false before the
        // next round.
        EXPECT_EQ(Active().IsActive(), c.kept) << c.answer;
        if (c.kept) {
            EXPECT_EQ(Active().GetTextObj(), u"Elsewhere") << c.answer;
            ASSERT_FALSE(Active().ExitObject(false).IsError());
        }
        // All three cases come to this entry and find the old value. Keeping the edit means
        // keeping it in the entry, not writing it over the other user's change.
        ASSERT_TRUE(Enter(*city));
        EXPECT_EQ(Active().GetTextObj(), u"Marrowby") << "the record was not written";
        ASSERT_FALSE(Active().ExitObject(false).IsError());
    }
    // Both queued answers have been used up, so each of the two cases did put its question.
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
}

TEST_F(ActiveObjectTest, ACommittedEditChangesTheRecordInTheFile) {
    ASSERT_TRUE(Enter(*Field(u"First Name")));
    ASSERT_FALSE(Active().SetText(u"Adaline").IsError());
    // There is one level of undo and it works both ways: the first call brings back Ada, and the
    // second undoes the undo and gives Adaline again. The commit then ends the entry as well as
    // saving it.
    ASSERT_FALSE(Active().DoUndo().IsError());
    EXPECT_EQ(Active().GetTextObj(), u"Ada");
    ASSERT_FALSE(Active().DoUndo().IsError());
    EXPECT_EQ(Active().GetTextObj(), u"Adaline");
    ASSERT_FALSE(window->CommitRecord().IsError());
    EXPECT_FALSE(Active().IsActive());

    // A value that does not fit the field's type is refused and stays in the entry.
    ASSERT_TRUE(Enter(*Field(u"Customer Since")));
    ASSERT_FALSE(Active().SetText(u"not a date").IsError());
    // The failed save leaves the entry dirty with its text, so the user could correct it. The test
    // then leaves with false, which drops the bad value before the program ends.
    EXPECT_TRUE(Active().SaveField().IsError());
    EXPECT_TRUE(Active().IsDirty());
    ASSERT_FALSE(Active().ExitObject(false).IsError());

    // The program is ended and started again so that the name is read from the file and not from
    // memory. The old window went with the first program, so the pointer has to be renewed before
    // the helpers, which go through it, are used.
    EndProgram();
    StartProgram();
    window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    // The first program's runtime went with it.
    runtime = GetScriptRuntime();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Enter(*Field(u"First Name")));
    EXPECT_EQ(Active().GetTextObj(), u"Adaline");
}

} // namespace

namespace {

/// A field object of the sample's Category field shown as `display`, offering
/// a value list of its own with the values given.
class ValueListEntryTest : public ActiveObjectTest {
protected:
    LayoutObject& ListField(int32_t display, const std::vector<Quarn::unistring>& values, uint32_t fieldFlags = 0,
                            const char16_t* name = u"Category") {
        Quarn::KTSerialKey<9> key;
        // The counter goes into the name, so a test may call this several times without two lists
        // in the catalog sharing a name.
        EXPECT_FALSE(window->GetFileUser()
                         .GetValueListCatalog()
                         .CreateValueList(u"List " + Quarn::unistring::FromNumber(++mLists), values, key)
                         .IsError());
        auto field = std::make_unique<Quarn::FieldLayoutObject>();
        // The new object takes its field from one already on the layout, so both show the same
        // field of the same record, whatever the display type.
        field->SetFieldSpec(Field(name)->GetFieldSpec());
        field->SetDisplayType(display);
        field->SetValueListKey(key);
        field->SetFieldFlags(fieldFlags);
        field->SetBounds({20, 420, 160, 20});
        return Store().Add(std::move(field));
    }
    // Sends one key-down for each character, with the upper-case letter as the virtual key and the
    // character itself beside it: u goes out as key U with character u. Each one has to be
    // consumed by the entered object.
    void Type(const Quarn::unistring& text) {
        for (char16_t c : text)
            EXPECT_TRUE(Active().HandleKeyDown(Key(uint32_t(std::towupper(c)), c)));
    }
    int mLists{0};
};

constexpr uint32_t kReturnKey = 0x0D, kLeftKey = 0x25, kUpKey = 0x26, kRightKey = 0x27, kDownKey = 0x28;

TEST_F(ValueListEntryTest, ArrowsInAnOptionSetSkipMissingItemsAndWrap) {
    // Five values in two rows and three columns: 1 3 5 / 2 4 -.
    LayoutObject& set = ListField(Quarn::FieldLayoutObject::kCheckBoxSet, {u"A", u"B", u"C", u"D", u"E"});
    window->ShowWindow();
    ASSERT_TRUE(Enter(set));
    ASSERT_EQ(Active().GetKind(), ActiveObjectBase::kOptionSetKind);
    // The grid is set by hand so that the results don't depend on how the field's width would
    // break the values into columns.
    Active().SetOptionLayout(2, 3);
    struct Case {
        int32_t from;
        uint32_t key;
        int32_t to;
    };
    // Items are numbered from 1 down each column, and 0 means no item has the focus yet, so Down
    // starts at 1. Going right from 4 meets the missing sixth place and wraps to 2; going left
    // from 2 passes it the other way and gives 4. Right from 5 wraps to 1 in the first row. In the
    // third column 5 stands alone, so Down comes back to 5.
    const Case cases[] = {
        {0, kDownKey, 1},  {4, kRightKey, 2}, {2, kLeftKey, 4}, {5, kRightKey, 1}, {1, kLeftKey, 5},
        {1, kUpKey, 2},    {2, kDownKey, 1},  {3, kRightKey, 5}, {5, kDownKey, 5},
    };
    for (const Case& c : cases) {
        Active().SetOptionFocusItem(c.from);
        EXPECT_TRUE(Active().HandleKeyDown(Key(c.key)));
        EXPECT_EQ(Active().GetOptionFocusItem(), c.to) << c.from << " key " << c.key;
    }
}

TEST_F(ValueListEntryTest, TypingAheadGoesOnWithinTheDoubleClickTime) {
    LayoutObject& set =
        ListField(Quarn::FieldLayoutObject::kRadioButtonSet, {u"Friend", u"-", u"Partner", u"Paris", u"Press"});
    window->ShowWindow();
    ASSERT_TRUE(Enter(set));
    // No item has the focus at first, so the search starts at the top. The dash takes a number
    // like any value, which makes Partner 3 and Press 5.
    Active().SetOptionFocusItem(0);
    Type(u"P");
    EXPECT_EQ(Active().GetOptionFocusItem(), 3);
    // The test clock is moved by hand, so nothing waits. After 100 milliseconds the r still joins
    // the P before it, and Pr passes over Partner and Paris to Press.
    Testing::Clock::Advance(100);
    Type(u"r");
    EXPECT_EQ(Active().GetOptionFocusItem(), 5) << "\"Pr\"";
    // Later than a double click: a new search from the next item on.
    Testing::Clock::Advance(int64_t(XEvt::GetDblTime()) + 100);
    Type(u"p");
    EXPECT_EQ(Active().GetOptionFocusItem(), 3) << "\"p\" again, wrapping past the end";
}

TEST_F(ValueListEntryTest, ChoosingAValueReplacesTakesOutOrWithShiftAddsIt) {
    struct Case {
        const char* what;
        int32_t display;
        const char16_t* before;
        int32_t item;
        bool shift;
        const char16_t* after;
    };
    const Case cases[] = {
        {"a radio value replaces", Quarn::FieldLayoutObject::kRadioButtonSet, u"A", 1, false, u"B"},
        {"Shift adds a radio value", Quarn::FieldLayoutObject::kRadioButtonSet, u"A", 1, true, u"A\rB"},
        {"a check box adds", Quarn::FieldLayoutObject::kCheckBoxSet, u"A", 2, false, u"A\rC"},
        {"a chosen value is taken out", Quarn::FieldLayoutObject::kCheckBoxSet, u"A\rC", 0, false, u"C"},
    };
    window->ShowWindow();
    for (const Case& c : cases) {
        LayoutObject& set = ListField(c.display, {u"A", u"B", u"C"});
        ASSERT_TRUE(Enter(set)) << c.what;
        ASSERT_FALSE(Active().SetText(c.before).IsError()) << c.what;
        // The item counts from 0 here, unlike the focus item, which counts from 1: item 1 is B.
        // Chosen values are kept in the field's text with a carriage return between them, so
        // taking A out of A and C has to remove the separator too and leaves C alone.
        EXPECT_FALSE(Active().ChooseValueListItem(c.item, c.shift).IsError()) << c.what;
        EXPECT_EQ(Active().GetTextObj(), c.after) << c.what;
    }
}

TEST_F(ValueListEntryTest, TypingCompletesFromTheValueList) {
    constexpr uint32_t kAutoComplete = Quarn::FieldLayoutObject::kAutoCompleteFlag;
    window->ShowWindow();
    struct Case {
        const char* what;
        std::vector<Quarn::unistring> values;
        Quarn::unistring before;
        Quarn::unistring typed;
        Quarn::unistring text;
        size_t selected; // characters selected after the caret
        bool listShown;
    };
    // The text before the caret is 100 characters long, and typing one more makes 101. The list
    // does hold a value that begins with those 101 characters, so the length alone is what stops
    // the completion.
    const Quarn::unistring hundred(100, u'Q');
    const Case cases[] = {
        {"one match: the list closes, the rest is written and selected", {u"Quillford", u"Paris"}, u"", u"Qu",
         u"Quillford", 7, false},
        {"several matches: the list shows them", {u"Quillford", u"Quarry", u"Paris"}, u"", u"Qu", u"Quillford", 7,
         true},
        {"no match: nothing offered", {u"Paris"}, u"", u"Qu", u"Qu", 0, false},
        {"a paragraph of 101 characters is not completed", {hundred + u"Q and more"}, hundred, u"Q",
         hundred + u"Q", 0, false},
    };
    for (const Case& c : cases) {
        LayoutObject& city = ListField(Quarn::FieldLayoutObject::kEditBox, c.values, kAutoComplete, u"City");
        ASSERT_TRUE(Enter(city)) << c.what;
        ASSERT_TRUE(Active().HasFlag(ActiveObjectBase::kAutoCompleteFlag)) << c.what;
        ASSERT_FALSE(Active().SetText(c.before).IsError()) << c.what;
        // The caret goes to the end of the text, as completion works on what stands before it.
        ASSERT_FALSE(Active().DoSetSelection(int32_t(c.before.size()), int32_t(c.before.size())).IsError());
        Type(c.typed);
        EXPECT_EQ(Active().GetTextObj(), c.text) << c.what;
        // The selection covers what was added and not typed: Quillford has nine letters, two were
        // typed, and seven are selected. With several matches the first in the list's order is
        // written, Quillford and not Quarry, while the window offers both.
        EXPECT_EQ(size_t(Active().GetSelectionEnd() - Active().GetSelectionStart()), c.selected) << c.what;
        EXPECT_EQ(Active().GetDropDownWindow() != nullptr, c.listShown) << c.what;
        // A list still open from this case would make the next one's check of the drop-down window
        // meaningless.
        Active().ClosePopupWindow(false, false);
    }
}

TEST_F(ValueListEntryTest, ReturnTakesAShownCompletionElseStartsANewLine) {
    window->ShowWindow();
    LayoutObject& city = ListField(Quarn::FieldLayoutObject::kEditBox, {u"Quillford", u"Paris"}, Quarn::FieldLayoutObject::kAutoCompleteFlag, u"City");
    ASSERT_TRUE(Enter(city));
    ASSERT_FALSE(Active().SetText(u"").IsError());
    Type(u"Qu");
    // With a single match no list window is open, as the test before shows, yet a completion still
    // counts as shown. Return depends on this state and not on the window.
    ASSERT_TRUE(Active().IsAutoCompleteShown());
    EXPECT_TRUE(Active().HandleKeyDown(Key(kReturnKey, u'\r')));
    // The first Return accepts the completed text and adds no line break. It also leaves the caret
    // at the end with nothing selected, since the second Return puts its break after the last
    // letter and replaces nothing.
    EXPECT_EQ(Active().GetTextObj(), u"Quillford");
    EXPECT_FALSE(Active().IsAutoCompleteShown());
    // Nothing shown now: Return breaks the line.
    EXPECT_TRUE(Active().HandleKeyDown(Key(kReturnKey, u'\r')));
    EXPECT_EQ(Active().GetTextObj(), u"Quillford\r");
}

TEST_F(ValueListEntryTest, APopupMenuOfAnEmptyValueListShowsOnlyThatItHasNoValues) {
    window->ShowWindow();
    LayoutObject& menu = ListField(Quarn::FieldLayoutObject::kPopUpMenu, {});
    ASSERT_TRUE(Enter(menu));
    // The menu is built here without a click, so its items can be read directly. Its items count
    // from 1.
    Active().BuildFieldPopupMenu();
    const OVFieldPopupMenu_Win* built = Active().GetFieldPopupMenu();
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(built->GetItemCount(), 1);
    EXPECT_EQ(built->GetItemText(1), Quarn::DBResource::GetResourceString(129, 69));
    // The one item is a message and not a value, and its number 0 marks that: choosing it can't be
    // taken for the first value of a list.
    EXPECT_EQ(built->GetItemNumber(1), 0);
}

} // namespace
