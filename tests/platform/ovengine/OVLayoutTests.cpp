/*
 * Checks that layouts, and the script stored beside them, come back from the contacts file as they
 * were written, and that sizes and positions follow from the stored values. Most tests open a
 * layout by its key, change it in memory, commit it and open another OVLayout on the same key, so
 * that the comparison is with stored data and not with the edited object. Some write a record
 * directly through the root position to imitate damage or an older format. Part order and merge
 * fields are tested without a file.
 */
#include "SolutionFixture.h"

#include "dbcore/DBFile.h"
#include "dbcore/KTPosition.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/NodeRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quarn;
using namespace OVTest;

using StoredLayoutsTest = SolutionTest<OVSession>;

TEST_F(StoredLayoutsTest, FormLayoutComesBackWithItsPartsAndObjectsInOrder) {
    OVLayoutCatalog& layouts = fileUser->GetLayoutCatalog();
    EXPECT_EQ(layouts.GetLayoutKeys(), (std::vector<KTSerialKey<9>>{keys.formLayout, keys.listLayout}));

    OVLayout form(layouts, keys.formLayout);
    ASSERT_FALSE(form.Open().IsError());
    EXPECT_EQ(form.GetName(), u"Contact Details");
    EXPECT_EQ(form.GetTableAliasKey(), keys.occurrence);
    EXPECT_EQ(form.GetViewStyle(), OVLayout::kFormView);
    EXPECT_EQ(form.GetLayoutWidth(), 600);

    // Added body, footer, header: stored top to bottom.
    const LayoutPartList& parts = form.GetPartList();
    ASSERT_EQ(parts.GetCount(), 3u);
    const struct {
        int32_t type;
        double top;
        double height;
    } expectedParts[] = {{LayoutPart::kHeaderPart, 0, 50},
                         {LayoutPart::kBodyPart, 50, 200},
                         {LayoutPart::kFooterPart, 250, 30}};
    // Each top is the sum of the heights above it: the header starts at 0, the body at 0 + 50 = 50
    // and the footer at 50 + 200 = 250. With the footer's 30 the layout is 280 high.
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parts.GetPart(i)->GetType(), expectedParts[i].type);
        EXPECT_EQ(parts.GetPart(i)->GetTop(), expectedParts[i].top);
        EXPECT_EQ(parts.GetPart(i)->GetHeight(), expectedParts[i].height);
    }
    EXPECT_EQ(form.GetLayoutHeight(), 280);
    EXPECT_EQ(form.GetHeaderHeight(), 50);

    const LayoutObjectStore& objects = form.GetObjectStore();
    ASSERT_EQ(objects.GetCount(), 5u);
    // The last column is the index of the part in which the object's top lies: the title at 10 is
    // in the header (0 to 50), and the others at 70 and 100 are in the body (50 to 250).
    const struct {
        int32_t type;
        const char16_t* text;
        CoordRect bounds;
        int32_t part;
    } expectedObjects[] = {
        {LayoutObject::kTextObject, u"Contact Details", {20, 10, 300, 24}, 0},
        {LayoutObject::kTextObject, u"First Name", {20, 70, 100, 20}, 1},
        {LayoutObject::kFieldObject, u"", {130, 70, 200, 20}, 1},
        {LayoutObject::kTextObject, u"City", {20, 100, 100, 20}, 1},
        {LayoutObject::kFieldObject, u"", {130, 100, 200, 20}, 1},
    };
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        SCOPED_TRACE(i);
        const LayoutObject& object = *objects.GetAt(i);
        EXPECT_EQ(object.GetType(), expectedObjects[i].type);
        EXPECT_EQ(object.GetText(), expectedObjects[i].text);
        EXPECT_EQ(object.GetBounds(), expectedObjects[i].bounds);
        EXPECT_EQ(form.FindPart(object), expectedObjects[i].part);
        // Looking up by key must give the very object that stands at this index, not an equal copy
        // of it.
        EXPECT_EQ(objects.Get(object.GetKey()), &object);
    }
    EXPECT_EQ(objects.GetAt(2)->GetFieldSpec(), DBFieldSpec(keys.occurrence, keys.firstName));
    EXPECT_EQ(objects.GetAt(4)->GetFieldSpec(), DBFieldSpec(keys.occurrence, keys.city));
    EXPECT_TRUE(objects.GetAt(4)->HasFlag(0x200));
    EXPECT_EQ(objects.FindObjectByName(u"Title"), objects.GetAt(0));
    // The key that stands for no object finds nothing, though it is a valid argument elsewhere, as
    // the parent of top-level objects.
    EXPECT_EQ(objects.Get(LayoutObject::kNoObjectKey), nullptr);
}

TEST_F(StoredLayoutsTest, ListLayoutAndScriptComeBack) {
    OVLayout list(fileUser->GetLayoutCatalog(), keys.listLayout);
    ASSERT_FALSE(list.Open().IsError());
    EXPECT_EQ(list.GetViewStyle(), OVLayout::kListView);
    ASSERT_EQ(list.GetPartList().GetCount(), 1u);
    EXPECT_EQ(list.GetPartList().GetPart(0)->GetType(), LayoutPart::kBodyPart);
    ASSERT_EQ(list.GetObjectStore().GetCount(), 1u);
    EXPECT_EQ(list.GetObjectStore().GetAt(0)->GetFieldSpec(), DBFieldSpec(keys.occurrence, keys.firstName));

    OVScript script(fileUser->GetScriptCatalog(), keys.script);
    ASSERT_FALSE(script.Open().IsError());
    EXPECT_EQ(script.GetName(), u"Show Contacts");
    ASSERT_EQ(script.GetStepCount(), 3u);
    EXPECT_EQ(script.GetStep(0)->step.GetStepID(), 6);
    EXPECT_EQ(script.GetStep(0)->text, u"Contact List");
    EXPECT_EQ(script.GetStep(1)->step.GetStepID(), 89);
    // A step without text reads as an empty string, and its place in the script is kept.
    EXPECT_EQ(script.GetStep(1)->text, u"");
    // The accented letters and the dash lie outside ASCII, so they show that step text is stored
    // without loss.
    EXPECT_EQ(script.GetStep(2)->text, u"\u00c9t\u00e9 \u2014 sorted by city");
    // Loading a step must not count as editing it.
    EXPECT_FALSE(script.GetStep(2)->step.IsDirty());
}

TEST_F(StoredLayoutsTest, EditedLayoutKeepsItsObjectKeysAndNeverReusesOne) {
    OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(form.Open().IsError());
    // Keys are noted, not pointers, because a key is what must still name the same object in a
    // layout opened later.
    const KTSerialKey<9> title = form.GetObjectStore().GetAt(0)->GetKey();
    const KTSerialKey<9> last = form.GetObjectStore().GetAt(4)->GetKey();
    const LayoutObjectStore& store = form.GetObjectStore();
    for (const auto& object : store)
        EXPECT_EQ(store.Get(object->GetKey()), object.get());
    ASSERT_TRUE(form.GetObjectStore().Remove(last));
    EXPECT_EQ(store.Get(last), nullptr);
    // The freed key was that of the last object. A new key worked out from the objects still
    // present could come out equal to it, and whatever still refers to the removed object would
    // then point to the wrong one.
    const KTSerialKey<9> added = form.AddObject(LayoutObject::kRectangleObject, {0, 0, 10, 10})->GetKey();
    EXPECT_FALSE(added == last);
    EXPECT_EQ(store.Get(added), store.GetAt(store.GetCount() - 1));
    // The title's key with KName appended begins like an object key but is longer, so the lookup
    // has to compare the whole key and not just its beginning.
    EXPECT_EQ(store.Get(KTAbstractKey::Concat(title, KName)), nullptr) << "a path is no object's key";
    ASSERT_FALSE(form.Commit().IsError());

    OVLayout again(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(again.Open().IsError());
    // Five objects as before: one was removed and one added. The rectangle went to the end and so
    // takes index 4.
    ASSERT_EQ(again.GetObjectStore().GetCount(), 5u);
    EXPECT_EQ(again.GetObjectStore().GetAt(0)->GetKey(), title);
    EXPECT_EQ(again.GetObjectStore().Get(last), nullptr);
    EXPECT_EQ(again.GetObjectStore().GetAt(4)->GetType(), LayoutObject::kRectangleObject);
    // A reopened layout must go on handing out keys that differ from those it has read.
    EXPECT_FALSE(again.AddObject(LayoutObject::kRectangleObject, {})->GetKey() == added);
}

TEST_F(StoredLayoutsTest, AnchorsAndGroupMembershipAreKept) {
    OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(form.Open().IsError());
    // The title has the anchors left and top, which hold an object where it is stored.
    EXPECT_EQ(form.GetObjectStore().GetAt(0)->GetConstrainedAutoresizingFlags(),
              LayoutObject::kAnchorLeft | LayoutObject::kAnchorTop);
    LayoutObject* group = form.AddObject(LayoutObject::kGroupObject, {0, 0, 40, 40});
    LayoutObject& member = form.AddTextObject(u"in", {0, 0, 10, 10});
    // Membership is held as the group's key in the member, so it can be found again in another
    // OVLayout, where the objects have other addresses.
    member.SetParentKey(group->GetKey());
    // The bits in 0x5 are not among the anchors expected below: only right and bottom may come
    // back from the constrained flags.
    member.SetAnchors(LayoutObject::kAnchorRight | LayoutObject::kAnchorBottom | 0x5);
    const KTSerialKey<9> groupKey = group->GetKey();
    ASSERT_FALSE(form.Commit().IsError());

    OVLayout again(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(again.Open().IsError());
    const std::vector<LayoutObject*> members = again.GetObjectStore().GetChildren(groupKey);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0]->GetConstrainedAutoresizingFlags(),
              LayoutObject::kAnchorRight | LayoutObject::kAnchorBottom);
    // Objects without a parent are listed under kNoObjectKey. Five stored objects, the group and
    // its member make seven, and all but the member are at the top level, which gives six.
    EXPECT_EQ(again.GetObjectStore().GetChildren(LayoutObject::kNoObjectKey).size(),
              again.GetObjectStore().GetCount() - 1);
}

TEST_F(StoredLayoutsTest, AutoresizeTellsWhatTheObjectsNeed) {
    OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(form.Open().IsError());
    // The answer depends on what the previous call set. The first size affects everything, the
    // same size again nothing, and another width or another zoom only what is anchored.
    EXPECT_EQ(form.SetAutoresizeViewSize({600, 400}), OVLayout::kAutoresizeAll);
    EXPECT_EQ(form.SetAutoresizeViewSize({600, 400}), OVLayout::kAutoresizeUnchanged);
    EXPECT_EQ(form.SetAutoresizeViewSize({700, 400}), OVLayout::kAutoresizeAnchored);
    EXPECT_EQ(form.SetAutoresizeViewSize({700, 400}, 2.0), OVLayout::kAutoresizeAnchored) << "another zoom";
    // Only fixed objects: a bigger view moves nothing, and the layout keeps its size.
    EXPECT_EQ(form.GetAutoresizeGrowth(), (CoordSize{0, 0}));
    // The widest reach is that of the fields, 130 + 200 = 330; the title ends at 20 + 300 = 320.
    EXPECT_EQ(form.GetMinimumContentWidth(), 330);
}

// The form is 600 wide: header 0-50, body 50-250, footer 250-280. Shown in a
// view of 800 by 400 it grows 200 across and 120 down, in its body.
TEST_F(StoredLayoutsTest, AnchoredObjectsFollowTheViewsSize) {
    OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(form.Open().IsError());
    // The stored objects are taken out so that only the cases below decide the results. The parts
    // stay, since the growth is measured against their heights.
    form.GetObjectStore().RemoveAll();
    constexpr uint32_t L = LayoutObject::kAnchorLeft, T = LayoutObject::kAnchorTop;
    constexpr uint32_t R = LayoutObject::kAnchorRight, B = LayoutObject::kAnchorBottom;
    struct Case {
        const char* what;
        uint32_t anchors;
        CoordRect stored;
        CoordRect shown;
    };
    // With a growth of 200 by 120, a right anchor alone moves x from 20 to 220, left and right
    // together widen 100 to 300, and neither of them moves x by half, to 120. Top and bottom
    // together stretch 20 to 140, and bottom alone moves y from 70 to 190. The header does not
    // grow, so a bottom anchor changes nothing there, while the footer is pushed down whatever its
    // anchors, from 255 to 375.
    const Case cases[] = {
        {"fixed", L | T, {20, 70, 100, 20}, {20, 70, 100, 20}},
        {"right", R | T, {20, 70, 100, 20}, {220, 70, 100, 20}},
        {"across", L | R | T, {20, 70, 100, 20}, {20, 70, 300, 20}},
        {"centred", T, {20, 70, 100, 20}, {120, 70, 100, 20}},
        {"down", L | T | B, {20, 70, 100, 20}, {20, 70, 100, 140}},
        {"bottom", L | B, {20, 70, 100, 20}, {20, 190, 100, 20}},
        {"in the header", L | B, {20, 10, 100, 20}, {20, 10, 100, 20}},
        {"in the footer", L | T, {20, 255, 100, 20}, {20, 375, 100, 20}},
    };
    // The pointers stand in the order of the cases, so objects[i] belongs to cases[i]; further
    // down, index 1 is the right-anchored object and index 2 the one that stretches across.
    std::vector<LayoutObject*> objects;
    for (const Case& c : cases) {
        objects.push_back(&form.AddTextObject(u"t", c.stored));
        objects.back()->SetAnchors(c.anchors);
    }
    // A group follows the right edge and stretches; what lies in it follows the group's edges.
    LayoutObject* group = form.AddObject(LayoutObject::kGroupObject, {400, 100, 100, 100});
    group->SetAnchors(L | R | T);
    LayoutObject& inFixed = form.AddTextObject(u"fixed in it", {410, 110, 20, 20});
    LayoutObject& inRight = form.AddTextObject(u"right in it", {470, 110, 20, 20});
    inRight.SetAnchors(R | T);
    // Bounds of members are given in the layout's coordinates, not relative to the group. The
    // parent key alone makes them follow the group's edges.
    for (LayoutObject* member : {&inFixed, &inRight}) member->SetParentKey(group->GetKey());

    EXPECT_EQ(form.SetAutoresizeViewSize({800, 400}), OVLayout::kAutoresizeAll);
    EXPECT_EQ(form.GetAutoresizeGrowth(), (CoordSize{200, 120}));
    EXPECT_EQ(form.GetLayoutWidth(), 800);
    EXPECT_EQ(form.GetLayoutHeight(), 400);
    EXPECT_EQ(form.GetBaseWidth(), 600);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(form.GetAutoresizedBounds(*objects[i]), cases[i].shown) << cases[i].what;
    // The group widens from 100 to 300 and its right edge moves by 200. The member anchored right
    // goes with that edge, from 470 to 670, and the other stays at 410.
    EXPECT_EQ(form.GetAutoresizedBounds(*group), (CoordRect{400, 100, 300, 100}));
    EXPECT_EQ(form.GetAutoresizedBounds(inFixed), (CoordRect{410, 110, 20, 20}));
    EXPECT_EQ(form.GetAutoresizedBounds(inRight), (CoordRect{670, 110, 20, 20}));
    // A repetition laid out in a stretched object's box stretches with it.
    EXPECT_EQ(form.AutoresizeRect(*objects[2], {20, 70, 100, 10}), (CoordRect{20, 70, 300, 10}));
    // No object shown reaches past the group's right edge at 400 + 300 = 700, so the 800 is the
    // width of the grown layout. With fixed objects only, the answer was the rightmost edge among
    // them.
    EXPECT_EQ(form.GetMinimumContentWidth(), 800);
    const int32_t body = form.GetPartList().FindPart(LayoutPart::kBodyPart);
    EXPECT_EQ(form.GetPartExtraHeight(body), 120);
    // The body keeps its top and grows by 120 itself; only what stands below it moves down by that
    // amount.
    EXPECT_EQ(form.GetPartTopOffset(body + 1), 120);
    EXPECT_EQ(form.GetPartTopOffset(body), 0);

    // Zoomed to 1.5, the growth is whole pixels of the view.
    form.SetAutoresizeViewSize({700.5, 0}, 1.5);
    EXPECT_EQ(form.GetAutoresizeGrowth(), (CoordSize{100, 0})) << "no height: nothing grows down";
    // A narrower view scrolls: nothing moves.
    form.SetAutoresizeViewSize({500, 200});
    EXPECT_EQ(form.GetAutoresizeGrowth(), (CoordSize{0, 0}));
    // Shown bounds are worked out from the stored ones each time, so earlier, larger views leave
    // no trace.
    EXPECT_EQ(form.GetAutoresizedBounds(*objects[1]), cases[1].stored);
}

TEST_F(StoredLayoutsTest, DamagedObjectRecordIsRefusedAndAbandonedLayoutIsNotKept) {
    // Opened before the damage is done, this layout supplies the object keys needed for the
    // record's path and for the checks afterwards.
    OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(form.Open().IsError());
    // The path to an object's type record is the catalog root, KItems, the layout's key, KItems
    // again, the object's key and KType. The order of the calls is the path, so none may be moved.
    KTKey<255> record(fileUser->GetLayoutCatalog().GetRootKey());
    record.Append(KItems);
    record.Append(keys.formLayout);
    record.Append(KItems);
    record.Append(form.GetObjectStore().GetAt(1)->GetKey());
    record.Append(KType);
    KTPosition root = fileUser->GetMainFile()->GetRootPosition();
    const uint8_t garbage[] = {1, 0};
    ASSERT_FALSE(root.Put(record, garbage, sizeof garbage).IsError());
    // The second object is the damaged one, so the first has already been read when Open fails. A
    // failed Open must leave the store empty, both by count and by key.
    OVLayout damaged(fileUser->GetLayoutCatalog(), keys.formLayout);
    EXPECT_EQ(damaged.Open(), DBError::kFileDamaged);
    EXPECT_EQ(damaged.GetObjectStore().GetCount(), 0u) << "not the objects read before the damage";
    EXPECT_EQ(damaged.GetObjectStore().Get(form.GetObjectStore().GetAt(0)->GetKey()), nullptr);

    {
        OVLayout abandoned(fileUser->GetLayoutCatalog());
        ASSERT_FALSE(abandoned.Create(u"Draft").IsError());
    }
    EXPECT_EQ(fileUser->GetLayoutCatalog().GetLayoutKeys().size(), 2u);
}

TEST(LayoutPartList, PartsStandInTypeOrderAndSingleTypesStaySingle) {
    LayoutPartList parts;
    // Parts are added out of order on purpose. A second body is refused while a second trailing
    // sub-summary is accepted, and an empty row part, the type 9 and a negative height are refused
    // as well. A refused part must leave the list as it was.
    const struct {
        int32_t type;
        double height;
        bool accepted;
    } steps[] = {
        {LayoutPart::kFooterPart, 20, true},
        {LayoutPart::kBodyPart, 100, true},
        {LayoutPart::kTrailingSubSummaryPart, 30, true},
        {LayoutPart::kTrailingSubSummaryPart, 31, true},
        {LayoutPart::kBodyPart, 100, false},
        {LayoutPart::kTopNavPart, 40, true},
        {LayoutPart::kEmptyRowPart, 10, false},
        {9, 10, false},
        {LayoutPart::kHeaderPart, -1, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.type);
        EXPECT_EQ(parts.AddPart(step.type, step.height).IsError(), !step.accepted);
    }
    std::vector<std::pair<int32_t, double>> order;
    for (const LayoutPart& part : parts)
        order.emplace_back(part.GetType(), part.GetTop());
    // The footer was added first but stands last. The tops add up the heights above: 40, 40 + 100
    // = 140, 140 + 30 = 170 and 170 + 31 = 201. Parts of the same type keep the order in which
    // they were added, so the one 31 high is at index 3.
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, double>>{{LayoutPart::kTopNavPart, 0},
                                                              {LayoutPart::kBodyPart, 40},
                                                              {LayoutPart::kTrailingSubSummaryPart, 140},
                                                              {LayoutPart::kTrailingSubSummaryPart, 170},
                                                              {LayoutPart::kFooterPart, 201}}));
    EXPECT_EQ(parts.GetPart(3)->GetHeight(), 31);
    // 150 lies between 140 and 170, in the part at index 2. The footer ends at 201 + 20 = 221, and
    // that coordinate already belongs to no part.
    EXPECT_EQ(parts.FindPartAt(150), 2);
    EXPECT_EQ(parts.FindPartAt(221), -1);
}

TEST(MergeFields, AreFoundByTheirDoubleBracketsAndMarkTheirText) {
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> names;
    };
    // Of several opening brackets the last pair before the name counts, so the name never contains
    // brackets. Brackets with nothing between them, left open or in the wrong order make no field.
    const Case kCases[] = {
        {u"Contacts", {}},
        {u"<<First Name>> <<Last Name>>", {u"First Name", u"Last Name"}},
        {u"Dear <<Name>>,", {u"Name"}},
        {u"<<<<Name>>", {u"Name"}},
        {u"<<>> and << open", {}},
        {u"a >> b << c", {}},
    };
    for (const Case& c : kCases) {
        const Quarn::unistring text(c.text);
        std::vector<std::u16string> names;
        for (const Quarn::MergeField& field : Quarn::FindMergeFields(text)) {
            names.push_back(field.name);
            // Start and length cover the brackets too, so a caller can replace the whole field by
            // its value.
            EXPECT_EQ(text.substr(field.start, field.length), u"<<" + field.name + u">>");
        }
        EXPECT_EQ(names, c.names) << Quarn::unistring(c.text).ToUTF8();
        Quarn::LayoutObject object(Quarn::LayoutObject::kTextObject);
        object.SetText(text);
        // SetText itself sets the flag from the text it is given, without a separate call.
        EXPECT_EQ(object.HasTextFlag(Quarn::LayoutObject::kMergeFieldsTextFlag), !c.names.empty());
    }
}

TEST_F(StoredLayoutsTest, TheLayoutsOwnBackgroundIsKeptInTheFile) {
    const OVStyle::Color yellow{1, 1, 0.2F, 1};
    OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(form.Open().IsError());
    EXPECT_TRUE(form.GetBackgroundStyle().IsEmpty()) << "a layout stored without a background of its own";
    OVStyle background;
    background.Set(OVStyle::kBackgroundColor, yellow);
    form.SetBackgroundStyle(background);
    form.SetBackgroundStyleName(u"Backdrop");
    ASSERT_FALSE(form.Commit().IsError());

    OVLayout again(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(again.Open().IsError());
    // The colour was set without naming a part or a state, and it is found under kSelf and
    // kNormal.
    const OVStyle::Value* kept = again.GetBackgroundStyle().Find(OVStyle::kSelf, OVStyle::kNormal,
                                                                 OVStyle::kBackgroundColor);
    ASSERT_NE(kept, nullptr);
    // The colour is compared exactly, so its float components must be stored without rounding,
    // 0.2F among them.
    EXPECT_EQ(std::get<OVStyle::Color>(*kept), yellow);
    EXPECT_EQ(again.GetBackgroundStyleName(), u"Backdrop");

    // Taking it away stores none.
    again.SetBackgroundStyle(OVStyle());
    again.SetBackgroundStyleName({});
    ASSERT_FALSE(again.Commit().IsError());
    OVLayout third(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(third.Open().IsError());
    EXPECT_TRUE(third.GetBackgroundStyle().IsEmpty());
    EXPECT_TRUE(third.GetBackgroundStyleName().empty());
}

TEST_F(StoredLayoutsTest, TheLayoutsScriptTriggersAreKeptInTheFile) {
    OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(form.Open().IsError());
    EXPECT_FALSE(form.HasScriptTrigger()) << "a layout stored without triggers has none";
    // The first trigger leaves the file reference empty and the second names another file, so both
    // forms go through storage.
    form.SetScriptTrigger({101, u"Arrive", {}});
    form.SetScriptTrigger({104, u"Leave", u"Other File"});
    ASSERT_FALSE(form.Commit().IsError());

    OVLayout again(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(again.Open().IsError());
    // The IDs come back in ascending order, which is also the order in which they were set.
    EXPECT_EQ(again.GetScriptTriggerIDs(), (std::vector<int32_t>{101, 104}));
    ASSERT_NE(again.GetScriptTrigger(104), nullptr);
    EXPECT_EQ(again.GetScriptTrigger(104)->scriptName, u"Leave");
    EXPECT_EQ(again.GetScriptTrigger(104)->fileReference, u"Other File");

    // Taking the last trigger away stores none.
    again.SetScriptTrigger({101, {}, {}});
    // Setting a trigger with an empty script name removes the one with that ID. Both have to go
    // before HasScriptTrigger can be false.
    again.SetScriptTrigger({104, {}, {}});
    ASSERT_FALSE(again.Commit().IsError());
    OVLayout third(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(third.Open().IsError());
    EXPECT_FALSE(third.HasScriptTrigger());
}

TEST_F(StoredLayoutsTest, PartColoursAreKeptWithTheLayoutAndOlderPartRecordsReadWithout) {
    const OVStyle::Color rose{1, 0.8F, 0.8F, 1}, mint{0.8F, 1, 0.9F, 1}, sky{0.7F, 0.85F, 1, 1};
    OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(form.Open().IsError());
    LayoutPartList& parts = form.GetPartList();
    int32_t group = -1;
    LayoutPart subSummary(LayoutPart::kLeadingSubSummaryPart, 20);
    ASSERT_FALSE(parts.AddPart(subSummary, &group).IsError());
    // The body is looked up after the sub-summary has been added, because a part put in can shift
    // the indexes of those after it. AddPart reports the new part's own index through its second
    // argument.
    const int32_t body = parts.FindPart(LayoutPart::kBodyPart);
    parts.GetPart(group)->SetBackgroundColor(rose);
    parts.GetPart(body)->SetBackgroundColor(sky);
    parts.GetPart(body)->SetAlternateBackgroundColor(mint);
    parts.GetPart(body)->SetStyleName(u"Band");
    parts.GetPart(body)->SetAlternateStyleName(u"Stripe");
    EXPECT_TRUE(parts.GetPart(body)->UseAltStyling()) << "an alternate colour turns alternate rows on";
    // The parts were changed through their list and not through the layout, so the layout is
    // marked as changed by hand before it is committed.
    form.SetDirty(true);
    ASSERT_FALSE(form.Commit().IsError());

    OVLayout again(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(again.Open().IsError());
    const LayoutPartList& kept = again.GetPartList();
    const struct {
        int32_t index;
        OVStyle::Color background, alternate;
        bool alternateRows;
    } expected[] = {
        {group, rose, OVStyle::kNoColor, false},
        {body, sky, mint, true},
        {kept.FindPart(LayoutPart::kHeaderPart), OVStyle::kNoColor, OVStyle::kNoColor, false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.index);
        ASSERT_NE(kept.GetPart(e.index), nullptr);
        EXPECT_EQ(kept.GetPart(e.index)->GetBackgroundColor(), e.background);
        EXPECT_EQ(kept.GetPart(e.index)->GetAlternateBackgroundColor(), e.alternate);
        EXPECT_EQ(kept.GetPart(e.index)->HasAlternateBackgroundColor(), e.alternateRows);
    }
    EXPECT_EQ(kept.GetPart(body)->GetStyleName(), u"Band");
    EXPECT_EQ(kept.GetPart(body)->GetAlternateStyleName(), u"Stripe");
    EXPECT_TRUE(kept.GetPart(group)->GetStyleName().empty());

    // A part record of the format before part styles: read as before, with no colours.
    KTKey<255> record(fileUser->GetLayoutCatalog().GetRootKey());
    record.Append(KItems);
    record.Append(keys.formLayout);
    record.Append(KCustomList);
    // Part records are keyed by position counted from 1, while the list counts from 0, hence the
    // added one.
    record.Append(KTSerialKey<5>(static_cast<uint64_t>(body + 1)));
    record.Append(KType);
    NodeRecordWriter older;
    // The casts fix how many bytes each value takes in the record. Values carry no names, so
    // changing a width or the order would make the reader take one for another.
    older.Stream().Put(uint8_t(2));
    older.Stream().Put(int16_t(LayoutPart::kBodyPart));
    older.Stream().Put(uint16_t(0));
    older.Stream().Put(kept.GetPart(body)->GetHeight().Value());
    older.PutKey(KTSerialKey<9>());
    older.PutKey(KTSerialKey<9>());
    older.Stream().Put(int16_t(0));
    KTPosition root = fileUser->GetMainFile()->GetRootPosition();
    ASSERT_FALSE(older.PutAt(root, record).IsError());
    OVLayout third(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(third.Open().IsError());
    const LayoutPart* olderBody = third.GetPartList().GetPart(body);
    ASSERT_NE(olderBody, nullptr);
    // The older record was given the body's present height, so it must read back unchanged
    // although everything about styles is absent.
    EXPECT_EQ(olderBody->GetHeight(), kept.GetPart(body)->GetHeight());
    EXPECT_TRUE(olderBody->GetStyle().IsEmpty());
    EXPECT_TRUE(olderBody->GetAlternateStyle().IsEmpty());
    EXPECT_TRUE(olderBody->GetStyleName().empty());
    // Only the body's record was replaced. The sub-summary still has its newer record, so both
    // formats are read within one layout.
    EXPECT_EQ(third.GetPartList().GetPart(group)->GetBackgroundColor(), rose);
}
