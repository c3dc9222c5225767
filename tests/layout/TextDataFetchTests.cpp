/*
 * Checks what text a layout object's view shows for a record: formatted field values,
 * placeholders, error marks, field names and labels worked out from a calculation. The fixture
 * stores known values in one record, opens a window on the file and keeps a root view; each text
 * test then adds a layout object, gives it a view with a render proxy and asks the proxy for its
 * text. Proxies that don't own a text buffer share the manager's, so several tests depend on which
 * proxy filled it last and on the order of the calls. Icon sizing for containers is tested on bare
 * views, with no proxy.
 */
#include "platform/ovengine/SolutionFixture.h"

#include "dbcore/DBRecord.h"
#include "dbcore/DBResource.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/ProLayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/RenderProxyTextProxy.h"
#include "layout/render/TextDataFetchRequest.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/TabLayoutObject.h"
#include "viewkit/CVComposite.h"
#include "viewkit/Viewkit.h"

#include <functional>
#include <memory>
#include <utility>

namespace {

using namespace Quarn;

// Views are built through the current `manager`, so a test that needs another manager must replace
// it before its first AddView call.
class TextDataFetchTest : public OVTest::SolutionTest<OVSession> {
protected:
    void SetUp() override {
        SolutionTest::SetUp();
        DBFieldCatalog* fields = fileUser->GetFieldCatalog(keys.table);
        ASSERT_NE(fields, nullptr);
        // Each pair holds a pointer to a key member, so CreateField fills the fixture's own keys.
        // The type number goes into the name to keep the five fields apart. A new type needs a
        // pair here and, unless it should read as empty, a value below.
        for (auto [type, key] : {std::pair{DBField::kDataNumber, &number},
                                 {DBField::kDataDate, &date},
                                 {DBField::kDataTime, &time},
                                 {DBField::kDataTimestamp, &timestamp},
                                 {DBField::kDataContainer, &container}})
            ASSERT_FALSE(fields->CreateField(u"F" + unistring::FromNumber(type), type, *key).IsError());
        // The container field is given no value, which is why its row in the format table expects
        // empty text. The commit comes before the window is opened.
        DBRecord record(*fileUser, keys.table, keys.records[0]);
        DBData value;
        ASSERT_FALSE(value.SetAsText(u"1234.5", DBData::kTypeNumber).IsError());
        ASSERT_FALSE(record.SetFieldData(number, value).IsError());
        value.SetAsDate(DBData::DateToDays(2024, 1, 5));
        ASSERT_FALSE(record.SetFieldData(date, value).IsError());
        // 3725 seconds is 1 hour (3600), 2 minutes (120) and 5 seconds, shown as 1:02:05. The
        // hour, minute and second all differ, so a mixed-up part would show in the text.
        value.SetAsTime(3725);
        ASSERT_FALSE(record.SetFieldData(time, value).IsError());
        // Seconds are counted from the start of day 1, so one is taken off the day number before
        // multiplying by 86400. Without it the timestamp would read January 6 instead of January
        // 5. The cast to 64 bits comes first because the product is far beyond 32 bits.
        value.SetAsTimestamp((int64_t(DBData::DateToDays(2024, 1, 5)) - 1) * 86400 + 3725);
        ASSERT_FALSE(record.SetFieldData(timestamp, value).IsError());
        ASSERT_FALSE(record.Commit().IsError());

        window = session.OpenWindow(*fileUser, true, false);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->GetLayout(), nullptr);
        manager = std::make_unique<ProLayoutObjectRenderProxyManager>(window);
        root = new CVComposite;
        root->SetIsWindowRoot(true);
    }
    void TearDown() override {
        // The root and the views under it go first, then the views still waiting for automatic
        // release, and the manager last, because the proxies attached to those views were built
        // with a reference to it.
        root->Release();
        Viewkit::ForceFlushAutoReleasedViews();
        manager.reset();
    }

    // The layout's object store takes ownership, and the returned reference points at the stored
    // object. Calling this twice for one field gives two separate objects, which the buffer tests
    // use to show the same field for two records.
    FieldLayoutObject& AddField(const KTAbstractKey& field) {
        auto object = std::make_unique<FieldLayoutObject>();
        object->SetFieldSpec(DBFieldSpec(keys.occurrence, field));
        return static_cast<FieldLayoutObject&>(window->GetLayout()->GetObjectStore().Add(std::move(object)));
    }
    LayoutObjectRenderProxy& AddView(const LayoutObject& object, const KTAbstractKey& record) {
        auto* view = new LayoutObjectView(object.GetKey(), record);
        root->AddChild(view);
        // The root holds the view from here on, so the reference from `new` is given up. The view
        // must be added before this, or the release would drop its last reference.
        view->Release();
        auto* proxy = new LayoutObjectRenderProxy(*manager, window, *view);
        view->SetRenderProxy(proxy);
        manager->RegisterProxy(proxy);
        return *proxy;
    }
    // Commits straight to the first record without touching any proxy, so a proxy that has already
    // fetched can go on showing the old name. The ASSERT macros return from this helper only, not
    // from the test that called it.
    void SetFirstName(const char16_t* name) {
        DBRecord record(*fileUser, keys.table, keys.records[0]);
        DBData value;
        ASSERT_FALSE(value.SetAsText(name).IsError());
        ASSERT_FALSE(record.SetFieldData(keys.firstName, value).IsError());
        ASSERT_FALSE(record.Commit().IsError());
    }

    KTSerialKey<9> number, date, time, timestamp, container;
    OVWindowModel* window{nullptr};
    std::unique_ptr<ProLayoutObjectRenderProxyManager> manager;
    CVComposite* root{nullptr};
};

TEST_F(TextDataFetchTest, EachFieldTypeShowsItsValueInTheObjectsFormat) {
    using F = FieldLayoutObject;
    struct Case {
        KTSerialKey<9> field;
        F::Format format;
        int32_t displayType;
        const char16_t* text;
    };
    // The first format member sets the decimals: 1234.5 with 2 gives 1234.50, and with 0 rounds up
    // to 1235. The pop-up menu row has 2 decimals as well but expects 1234.5, since that display
    // type doesn't apply them. The date and time rows put -1 there just to reach the later
    // members.
    const Case cases[] = {
        {number, {}, F::kEditBox, u"1234.5"},
        {number, {2}, F::kEditBox, u"1234.50"},
        {number, {0}, F::kEditBox, u"1235"},
        {number, {2}, F::kPopUpMenu, u"1234.5"},
        {date, {}, F::kEditBox, u"2024-01-05"},
        {date, {-1, false, F::kDateNumeric}, F::kEditBox, u"1/5/2024"},
        {date, {-1, false, F::kDateLong}, F::kEditBox, u"January 5, 2024"},
        {time, {}, F::kEditBox, u"1:02:05"},
        {time, {-1, false, 0, F::kTimeHoursMinutes}, F::kEditBox, u"1:02"},
        {timestamp, {-1, false, F::kDateNumeric, F::kTimeHoursMinutes}, F::kEditBox, u"1/5/2024 1:02"},
        {container, {}, F::kEditBox, u""},
    };
    for (const Case& c : cases) {
        FieldLayoutObject& object = AddField(c.field);
        object.SetFormat(c.format);
        object.SetDisplayType(c.displayType);
        LayoutObjectRenderProxy& proxy = AddView(object, keys.records[0]);
        // Starts as the opposite of the expected answer, so the check below also proves that the
        // call writes the flag.
        bool placeholder = true;
        EXPECT_EQ(proxy.GetDisplayTextAndState(placeholder).text, unistring(c.text))
            << unistring(c.text).ToUTF8();
        EXPECT_FALSE(placeholder);
    }
}

TEST_F(TextDataFetchTest, AnEmptyFieldShowsItsPlaceholderInThePlaceholderState) {
    FieldLayoutObject& object = AddField(keys.city);
    object.SetPlaceholder(u"City");
    LayoutObjectRenderProxy& proxy = AddView(object, keys.records[0]);
    bool placeholder = false;
    const ProxyText& text = proxy.GetDisplayTextAndState(placeholder);
    EXPECT_TRUE(placeholder);
    EXPECT_EQ(text.text, u"City");
    EXPECT_EQ(text.styleState, TextDataFetchRequest::kPlaceholderState);
    EXPECT_TRUE(proxy.IsDisplayDataEmpty());

    // Find mode shows no placeholders.
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kFindMode).IsError());
    // Makes the proxy fetch again in the new mode; text it had already fetched, here "City", could
    // otherwise be returned as it is.
    proxy.ClearFetched();
    EXPECT_EQ(proxy.GetDisplayTextAndState(placeholder).text, u"");
    EXPECT_FALSE(placeholder);
}

// Calls Fetch directly, since the display text alone can't tell an empty success from a failure on
// a choice set: both show nothing.
TEST_F(TextDataFetchTest, NoRecordIsAnEmptySuccessAndAnUnrelatedFieldFailsVisibly) {
    KTSerialKey<9> otherTable, otherOccurrence, otherField;
    ASSERT_FALSE(fileUser->GetTableCatalog().CreateTable(u"Other", otherTable).IsError());
    ASSERT_FALSE(
        fileUser->GetTableAliasCatalog().CreateTableAlias(u"Other", otherTable, otherOccurrence).IsError());
    ASSERT_FALSE(fileUser->GetFieldCatalog(otherTable)
                     ->CreateField(u"Note", DBField::kDataText, otherField)
                     .IsError());

    struct Case {
        bool related;
        bool inFoundSet;
        int32_t displayType;
        bool success;
        const char16_t* text;
    };
    const Case cases[] = {
        {true, false, FieldLayoutObject::kEditBox, true, u""},      // error 7100
        {false, true, FieldLayoutObject::kCheckBoxSet, false, u""}, // error 103 on a choice set
        {false, true, FieldLayoutObject::kRadioButtonSet, false, u""},
        {false, true, FieldLayoutObject::kEditBox, false, u"?"}, // 103 elsewhere shows the engine's mark
    };
    for (const Case& c : cases) {
        FieldLayoutObject& object = AddField(keys.firstName);
        // The second table is never joined to the window's own, so a field reached through its
        // occurrence can't be resolved from the current record.
        if (!c.related) object.SetFieldSpec(DBFieldSpec(otherOccurrence, otherField));
        object.SetDisplayType(c.displayType);
        // Key 999 stands for a record outside the found set. The object's field is still a valid
        // one in that case, so only the record is at fault.
        LayoutObjectRenderProxy& proxy =
            AddView(object, c.inFoundSet ? keys.records[0] : KTSerialKey<9>(uint64_t{999}));
        EXPECT_EQ(TextDataFetchRequest(*window, proxy).Fetch(), c.success) << c.related << c.displayType;
        EXPECT_EQ(proxy.GetTextProxy().GetText().text, unistring(c.text)) << c.related << c.displayType;
        proxy.SetFetched(true);
    }
}

// First fetches "Ada" and still holds the shared buffer after the name changes, so it answers
// "Ada" again. Second then takes the buffer for "Bruno", which forces first to fetch anew and find
// "Adele". The calls must stay in this order: asking second any earlier would hide the reuse.
TEST_F(TextDataFetchTest, ProxiesSharingTheBufferRefetchOnlyAfterAnotherUsedIt) {
    LayoutObjectRenderProxy& first = AddView(AddField(keys.firstName), keys.records[0]);
    LayoutObjectRenderProxy& second = AddView(AddField(keys.firstName), keys.records[1]);
    ASSERT_FALSE(first.OwnsTextBuffer());
    EXPECT_EQ(first.GetDisplayText().text, u"Ada");
    SetFirstName(u"Adele");
    EXPECT_EQ(first.GetDisplayText().text, u"Ada") << "asked twice in a row, fetched once";
    EXPECT_EQ(second.GetDisplayText().text, u"Bruno");
    EXPECT_EQ(first.GetDisplayText().text, u"Adele") << "the shared buffer held another's text";
    EXPECT_EQ(manager->GetSharedBufferOwner(), first.GetSerial());
}

/// Runs drawing from inside the first fetch that reads data, as a text engine
/// asked to lay out may do.
class DrawingDuringFetchManager : public ProLayoutObjectRenderProxyManager {
public:
    using ProLayoutObjectRenderProxyManager::ProLayoutObjectRenderProxyManager;
    // Gives each proxy a text proxy whose GetData is the hook point, so the callback runs when a
    // fetch has begun but has not yet got its data.
    std::unique_ptr<ITextProxy> MakeTextProxy(LayoutObjectRenderProxy& proxy) override {
        return std::make_unique<HookedTextProxy>(*this, proxy);
    }
    std::function<void()> drawDuringFetch;

private:
    class HookedTextProxy : public RenderProxyTextProxy {
    public:
        HookedTextProxy(DrawingDuringFetchManager& manager, LayoutObjectRenderProxy& proxy)
            : RenderProxyTextProxy(manager, proxy), mManager(manager) {}
        Quarn::DBData& GetData() override {
            // The callback is cleared before it runs. It starts a fetch of its own, which may come
            // back through here, and a callback still in place would then call itself without end.
            if (auto draw = std::exchange(mManager.drawDuringFetch, nullptr)) draw();
            return RenderProxyTextProxy::GetData();
        }

    private:
        DrawingDuringFetchManager& mManager;
    };
};

TEST_F(TextDataFetchTest, AFetchRunFromInsideAnotherLeavesTheSharedBufferToTheOuterOne) {
    auto drawing = std::make_unique<DrawingDuringFetchManager>(window);
    DrawingDuringFetchManager& hooked = *drawing;
    // Replaces the fixture's manager while no view exists yet, so no proxy is left referring to
    // the old one. `hooked` stays valid because the move only hands over the pointer.
    manager = std::move(drawing);
    LayoutObjectRenderProxy& first = AddView(AddField(keys.firstName), keys.records[0]);
    LayoutObjectRenderProxy& second = AddView(AddField(keys.firstName), keys.records[1]);
    ASSERT_FALSE(second.OwnsTextBuffer());
    // The starting text differs from the expected empty string, so a callback that never ran can't
    // pass for one that got nothing.
    unistring drawn = u"not drawn";
    hooked.drawDuringFetch = [&] { drawn = second.GetDisplayText().text; };

    EXPECT_EQ(first.GetDisplayText().text, u"Ada");
    EXPECT_EQ(drawn, u"") << "the inner fetch did not write the buffer being filled";
    EXPECT_EQ(manager->GetSharedBufferOwner(), first.GetSerial());
    // The refused inner fetch must not count as done; if second were marked as fetched, it would
    // keep its empty text and the next call would not return "Bruno".
    EXPECT_TRUE(second.IsStale());
    EXPECT_EQ(second.GetDisplayText().text, u"Bruno") << "asked again outside, it fetches";
}

TEST_F(TextDataFetchTest, InLayoutModeEveryProxyOwnsItsBufferAndShowsFieldNames) {
    // Set before any proxy is made, so both the buffer ownership and the waiting text are those of
    // a proxy created in layout mode.
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    LayoutObjectRenderProxy& proxy = AddView(AddField(keys.firstName), keys.records[0]);
    ASSERT_TRUE(proxy.OwnsTextBuffer());
    EXPECT_EQ(proxy.GetTextProxy().GetText().text, RenderProxyTextProxy::kWaitingText);
    EXPECT_EQ(proxy.GetDisplayText().text, u"First Name");
    EXPECT_EQ(manager->GetSharedBufferOwner(), 0u);

    // A field with a placeholder shows its name too, not the record's value.
    SetFirstName(u"Ada");
    FieldLayoutObject& city = AddField(keys.city);
    city.SetPlaceholder(u"Where");
    LayoutObjectRenderProxy& withPlaceholder = AddView(city, keys.records[0]);
    bool placeholder = true;
    EXPECT_EQ(withPlaceholder.GetDisplayTextAndState(placeholder).text, u"City");
    EXPECT_FALSE(placeholder);
    FieldLayoutObject& first = AddField(keys.firstName);
    first.SetPlaceholder(u"Given name");
    EXPECT_EQ(AddView(first, keys.records[0]).GetDisplayText().text, u"First Name");
}

// Merge fields, calculated panel and segment labels and popover titles
// show what they work out to for the record outside layout mode, and in
// layout mode only with the window's flag 64; layout mode otherwise shows
// them as written, an empty calculated label as 129/1331.
TEST_F(TextDataFetchTest, LabelsWorkedOutForTheRecordShowAsWrittenInLayoutModeUnlessTheWindowAsksForData) {
    SetFirstName(u"Ada");
    LayoutObjectStore& store = window->GetLayout()->GetObjectStore();
    auto text = [&](const char16_t* written) -> LayoutObject& {
        LayoutObject* object = window->GetLayout()->AddObject(LayoutObject::kTextObject, {0, 0, 80, 20});
        object->SetText(written);
        return *object;
    };
    auto panel = [&](const char16_t* label, bool calculated) -> LayoutObject& {
        auto made = std::make_unique<TabLayoutObject::Panel>();
        made->SetText(label);
        made->SetPanelFlag(TabLayoutObject::Panel::kCalculatedLabelFlag, calculated);
        return store.Add(std::move(made));
    };
    auto segment = [&](const char16_t* label, bool calculated) -> LayoutObject& {
        auto* made = dynamic_cast<ButtonLayoutObject*>(
            window->GetLayout()->AddObject(LayoutObject::kButtonObject, {0, 0, 80, 20}));
        made->SetSegment(true);
        made->SetText(label);
        made->SetCalculatedLabel(calculated);
        return *made;
    };
    auto popover = [&](const char16_t* title) -> LayoutObject& {
        LayoutObject* object = window->GetLayout()->AddObject(LayoutObject::kPopoverObject, {0, 0, 80, 20});
        object->SetText(title);
        return *object;
    };
    // Read from the resource rather than written out, so the expectation follows the resource's
    // wording.
    const unistring emptyLabel = DBResource::GetResourceString(129, 1331);
    struct Case {
        const char* what;
        LayoutObject& object;
        unistring browse, layout, layoutWithData;
    };
    // As written, a calculated label loses its quotation marks but keeps all else: "Notes of "
    // followed by & First Name leaves two spaces before the ampersand. A popover title is
    // calculated without any flag, so First Name gives Ada there, while panels and segments
    // without the flag show the same words literally.
    const Case cases[] = {
        {"a merge field", text(u"Dear <<First Name>>"), u"Dear Ada", u"Dear <<First Name>>", u"Dear Ada"},
        {"an empty calculated panel label", panel(u"", true), u"", emptyLabel, u""},
        {"a calculated panel label", panel(u"\"Notes of \" & First Name", true), u"Notes of Ada",
         u"Notes of  & First Name", u"Notes of Ada"},
        {"a panel's own label", panel(u"First Name", false), u"First Name", u"First Name", u"First Name"},
        {"a popover title", popover(u"First Name"), u"Ada", u"First Name", u"Ada"},
        {"an empty calculated segment label", segment(u"", true), u"", emptyLabel, u""},
        {"a calculated segment label", segment(u"\"Call \" & First Name", true), u"Call Ada", u"Call  & First Name",
         u"Call Ada"},
        {"a segment's own label", segment(u"First Name", false), u"First Name", u"First Name", u"First Name"},
    };
    struct Mode {
        int32_t mode;
        bool data;
        // Points at the column of Case that holds this mode's expected text, so one loop serves
        // all three passes.
        unistring Case::*expected;
    };
    for (const Mode m : {Mode{DataEntryView::kBrowseMode, false, &Case::browse},
                         Mode{DataEntryView::kLayoutMode, false, &Case::layout},
                         Mode{DataEntryView::kLayoutMode, true, &Case::layoutWithData}}) {
        ASSERT_FALSE(window->SetUserMode(m.mode).IsError());
        window->SetFlag(64, m.data);
        for (const Case& c : cases) {
            // A new view and proxy for each pass, so no text fetched in an earlier mode can be
            // reused. The layout objects themselves are shared by the passes.
            LayoutObjectRenderProxy& proxy = AddView(c.object, keys.records[0]);
            EXPECT_EQ(proxy.GetDisplayText().text, c.*m.expected)
                << c.what << " in mode " << m.mode << (m.data ? " with flag 64" : "");
        }
    }
    window->SetFlag(64, false);
}

TEST_F(TextDataFetchTest, ContainerIconsFollowTheViewsHeight) {
    struct Case {
        Coord height;
        bool small;
        int32_t size;
        const char16_t* name;
    };
    // Heights 63 and 64 lie on either side of the switch: one unit more turns a small view into a
    // normal one, the icon size drops from 31 to 16 and the name changes from the 14x14 to the
    // 32x32 image. The width stays at 100, so only the height can cause the difference.
    const Case cases[] = {
        {63, true, 31, u"sound_14x14"}, {64, false, 16, u"sound_32x32"}, {200, false, 48, u"sound_32x32"}};
    for (const Case& c : cases) {
        auto* view = new LayoutObjectView(LayoutObject::kNoObjectKey, keys.records[0]);
        root->AddChild(view);
        view->Release();
        view->SetFrame({0, 0, 100, c.height});
        EXPECT_EQ(IsSmallContainerView(*view), c.small) << c.height;
        EXPECT_EQ(ComputeContainerIconSize(*view), c.size) << c.height;
        EXPECT_EQ(ComputeContainerIconExtent(*view), (CoordSize{Coord(c.size), Coord(c.size)})) << c.height;
        EXPECT_EQ(ContainerIconName(u"sound", *view), c.name) << c.height;
    }
}

} // namespace
