/*
 * Exercises the props on their own, without a window, from the single prop up to the proxies. A
 * prop is driven through BeginUpdate, merges and EndUpdate or through a direct store, while a
 * Listener attached beforehand counts what it announces. The descriptor tables are checked for
 * their keys and formatters, and groups built from them must hold props of the described types.
 * The last part points a PropGroupProxy from one group to another and compares the keys that
 * announced with the differences planted between the groups.
 */
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/inspector/PropGroups.h"
#include "layoutmode/inspector/Props.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

/// Counts what a prop announces, as any observer of it would.
class Listener : public Quarn::NotificationObserver {
public:
    explicit Listener(Quarn::NotificationSubject& subject) { subject.AddObserver(*this); }
    // Neither the notification's id nor its payload is looked at, so an expected count is the
    // total of everything the prop announced.
    void HandleNotification(Quarn::NotificationSubject&, int32_t, const void*) override { ++count; }
    int count{0};
};

// Each case pins four results at once: the value, the mixed flag, the enabled flag and the number
// of announcements. Where nothing was merged the prop stays disabled, whatever was stored or
// flagged.
TEST(PropTest, StoresAndMergesFollowTheUpdateCycle) {
    struct Case {
        const char* name;
        std::function<void(PropShort&)> act;
        int16_t value;
        bool mixed;
        bool enabled;
        int announced;
    };
    const Case cases[] = {
        {"store of the current value, unmixed", [](PropShort& p) { p.StoreShort(0, true); }, 0, false, false, 0},
        {"store of the current value, mixed",
         [](PropShort& p) {
             // The flag goes up outside an update and is announced at once. The store then brings
             // the value the prop already has, but it takes the flag down again, which makes the
             // second announcement.
             p.SetMixed(true);
             p.StoreShort(0, false);
         },
         0, false, false, 2},
        {"merges 3, 3, 5",
         [](PropShort& p) {
             p.BeginUpdate();
             // The first merged value stays and a later different one only marks the prop mixed: 3
             // is taken, the second 3 agrees, 5 differs. All of it is announced once, at
             // EndUpdate.
             for (int16_t v : {3, 3, 5}) p.MergeShort(v);
             p.EndUpdate();
         },
         3, true, true, 1},
        {"merges 5, 3",
         [](PropShort& p) {
             p.BeginUpdate();
             // Together with the case before, this shows that the first value wins by order and
             // not by size: 3, 3, 5 keeps the smaller value, 5, 3 the larger.
             for (int16_t v : {5, 3}) p.MergeShort(v);
             p.EndUpdate();
         },
         5, true, true, 1},
        {"mixed flag inside an update is silent",
         [](PropShort& p) {
             p.BeginUpdate();
             // Unlike the SetMixed outside an update above, the change waits for EndUpdate, so one
             // announcement is counted in all. With no merge the prop stays disabled.
             p.SetMixed(true);
             p.EndUpdate();
         },
         0, true, false, 1},
        {"never mixed",
         [](PropShort& p) {
             p.SetNeverMixed(true);
             p.BeginUpdate();
             // The 2 differs from the 4 already taken, yet the flag stays down. The first value
             // still wins and the prop is enabled.
             for (int16_t v : {4, 2}) p.MergeShort(v);
             p.EndUpdate();
         },
         4, false, true, 1},
        {"a refresh that merges nothing again announces nothing",
         [](PropShort& p) {
             p.BeginUpdate();
             p.EndUpdate();
         },
         0, false, false, 0},
    };
    for (const Case& c : cases) {
        // A fresh prop per case keeps one case's value and flags out of the next. The listener
        // joins before the act, so the count covers the act alone.
        PropShort prop(u"Test", nullptr, 0, 0);
        Listener listener(prop);
        c.act(prop);
        EXPECT_EQ(prop.GetShort(), c.value) << c.name;
        EXPECT_EQ(prop.IsMixed(), c.mixed) << c.name;
        EXPECT_EQ(prop.IsEnabled(), c.enabled) << c.name;
        EXPECT_EQ(listener.count, c.announced) << c.name;
    }
}

TEST(PropTest, KindsKeepTheirOwnRules) {
    // A refresh with no value falls back to the default.
    PropInt withDefault(u"Int", nullptr, 0, 0);
    withDefault.SetDefault(1);
    withDefault.BeginUpdate();
    // BeginUpdate alone already puts the default in place, before anything is merged. The listener
    // joins after it, so the one announcement it counts comes from EndUpdate.
    EXPECT_EQ(withDefault.GetInt(), 1);
    EXPECT_FALSE(withDefault.IsEnabled());
    Listener intListener(withDefault);
    withDefault.EndUpdate();
    EXPECT_EQ(intListener.count, 1);

    // NaN never equals anything.
    PropDouble nan(u"Double", nullptr, 0, 0);
    nan.BeginUpdate();
    nan.MergeDouble(std::nan(""));
    // The second NaN compares unequal to the first, so two merges of the same thing read as mixed.
    nan.MergeDouble(std::nan(""));
    nan.EndUpdate();
    EXPECT_TRUE(nan.IsMixed());
    // This store clears the mixed flag before the listener joins. What the listener then counts
    // can only come from the next store, which repeats the NaN and still passes for a change.
    nan.StoreDouble(std::nan(""), true);
    Listener nanListener(nan);
    nan.StoreDouble(std::nan(""), true);
    EXPECT_EQ(nanListener.count, 1);

    PropEnablement enablement(u"Enablement", nullptr, true);
    EXPECT_FALSE(enablement.GetBool());
    EXPECT_EQ(enablement.GetType(), 1);

    // A new limit surfaces at the next end of an update.
    PropFloat limited(u"Float", nullptr, 0, 10);
    Listener limitListener(limited);
    // The prop was built with 10 as its upper limit, so this sets nothing new and the update that
    // follows is silent.
    limited.SetMax(10);
    limited.BeginUpdate();
    limited.EndUpdate();
    EXPECT_EQ(limitListener.count, 0);
    // A limit that really changes is also silent at first. The next EndUpdate announces it
    // although no value was merged in between.
    limited.SetMin(-5);
    EXPECT_EQ(limitListener.count, 0);
    limited.BeginUpdate();
    limited.EndUpdate();
    EXPECT_EQ(limitListener.count, 1);

    PropImage image(u"Image", nullptr);
    PropImageValue picture;
    picture.image.type = Quarn::OVStyle::kLibraryPicture;
    picture.image.pictureKey = 7;
    PropImageValue other = picture;
    other.image.pictureKey = 8;
    image.BeginUpdate();
    // The two pictures differ only in their key, 7 against 8. A mixed image gives up its value and
    // reads as an empty Image, where a mixed short keeps the first value merged.
    image.Merge<PropKind::kImage>(picture);
    image.Merge<PropKind::kImage>(other);
    image.EndUpdate();
    EXPECT_TRUE(image.IsMixed());
    EXPECT_EQ(image.GetImage().image, Quarn::OVStyle::Image());

    // A kind the prop does not hold reads its default and cannot be set.
    PropState state(u"State", nullptr);
    EXPECT_EQ(state.GetInt(), 0);
    state.SetInt(4);
    EXPECT_EQ(state.GetState(), Quarn::OVStyle::kNormal);
}

// The largest merged value caps the repetition range; the smallest is kept
// beside it for the warnings of the repetition commands.
TEST(PropTest, FieldRepetitionsMaxKeepsTheLargestAndTheSmallest) {
    PropFieldRepetitionsMax prop(u"FieldRepetitionsMax", nullptr, 1, 9);
    EXPECT_EQ(prop.GetMax(), 0);
    prop.BeginUpdate();
    // This kind departs from the rule that the first value wins: of 5, 3, 8 it shows 8 and
    // remembers 3 beside it.
    for (int16_t v : {5, 3, 8}) prop.MergeShort(v);
    prop.EndUpdate();
    EXPECT_EQ(prop.GetShort(), 8);
    EXPECT_EQ(prop.GetSmallestValue(), 3);
    // Starting an update forgets the smallest value at once, so the 3 of the last refresh cannot
    // mix into the next one.
    prop.BeginUpdate();
    EXPECT_EQ(prop.GetSmallestValue(), PropFieldRepetitionsMax::kNoSmallest);
}

TEST(PropDescriptorTest, TablesDescribeEveryProp) {
    // Both calls must give the same object, so a reference or pointer to the table can be kept
    // between calls.
    EXPECT_EQ(&GetSelectionPropDescriptors(), &GetSelectionPropDescriptors());
    const PropDescriptorTable& window = GetDocWindowPropDescriptors();
    const PropDescriptorTable& selection = GetSelectionPropDescriptors();
    // Adding or removing a descriptor changes these sizes. The 233 also appears in the retargeting
    // test below and has to follow.
    EXPECT_EQ(window.size(), 10u);
    EXPECT_EQ(selection.size(), 233u);
    for (const PropDescriptorTable* table : {&window, &selection}) {
        std::set<Quarn::unistring> keys;
        // Inserting a key that is already there gives false, so a key used twice within one table
        // fails here. The two tables are checked apart and may share keys.
        for (const PropDescriptor* descriptor : *table) EXPECT_TRUE(keys.insert(*descriptor->key).second);
    }

    // The expected counts add up to 233, the size of the whole table, so no descriptor can belong
    // to a formatter outside the list. The null entry stands for the 41 props without a formatter.
    std::map<PropFormatter*, int> perFormatter;
    for (const PropDescriptor* descriptor : selection) ++perFormatter[descriptor->formatter];
    const std::pair<PropFormatter*, int> expected[] = {
        {GetPropObjectFormatter(), 71}, {GetPropFieldFormatter(), 28},     {GetPropTextFormatter(), 21},
        {GetPropNumberFormatter(), 19}, {GetPropDateFormatter(), 14},      {GetPropTimeFormatter(), 12},
        {GetPropParagraphFormatter(), 10}, {GetPropGraphicFormatter(), 7}, {GetPropSlidingFormatter(), 5},
        {GetPropAnchorFormatter(), 4},  {GetPropQuickFindFormatter(), 1},  {nullptr, 41},
    };
    for (const auto& [formatter, count] : expected) EXPECT_EQ(perFormatter[formatter], count);
}

TEST(PropDescriptorTest, GroupsMakeThePropsTheTablesName) {
    PropGroup group(GetSelectionPropDescriptors(), nullptr);
    const std::pair<const Quarn::unistring*, int32_t> types[] = {
        {&PropKeys::PenColor, 18},           {&PropKeys::FillColor, 19},  {&PropKeys::FieldRepetitionsMax, 5},
        {&PropKeys::FormatNumberEnabled, 1}, {&PropKeys::NumDecimalPtChar, 25}, {&PropKeys::PgfTabStops, 12},
    };
    for (const auto& [key, type] : types) {
        ASSERT_NE(group.GetProp(*key), nullptr);
        EXPECT_EQ(group.GetProp(*key)->GetType(), type);
        EXPECT_EQ(group.GetProp(*key)->GetKey(), *key);
    }
    // One key gets the specialised class with the largest and smallest value; the neighbouring
    // FieldRepetitionsTo must not get it.
    EXPECT_NE(dynamic_cast<PropFieldRepetitionsMax*>(group.GetProp(PropKeys::FieldRepetitionsMax)), nullptr);
    EXPECT_EQ(dynamic_cast<PropFieldRepetitionsMax*>(group.GetProp(PropKeys::FieldRepetitionsTo)), nullptr);
    EXPECT_EQ(group.GetProp(PropKeys::ObjectSizeW)->GetMax(), 3.4028234663852886e+38);

    // An update that merges nothing leaves the props at their defaults, which is 1 for this one. A
    // key the group does not have reads 0 instead of failing.
    group.BeginUpdate(nullptr);
    group.EndUpdate(nullptr);
    EXPECT_EQ(group.GetUShort(PropKeys::NumFormatTypeCombined), 1);
    EXPECT_EQ(group.GetInt(u"NoSuchKey"), 0);
}

} // namespace

namespace {

// Which proxies of a proxy group announce, by key.
class ProxyListeners {
public:
    explicit ProxyListeners(PropGroupProxy& proxies) {
        proxies.ForEachKeyedProp([&](const Quarn::unistring& key, PropBase& proxy) {
            mListeners.emplace(key, std::make_unique<Listener>(proxy));
        });
    }
    // Reading also resets the counts, so each call reports just what happened since the call
    // before. A step whose result is not collected would show up in the next one.
    std::set<Quarn::unistring> Announced() {
        std::set<Quarn::unistring> keys;
        for (auto& [key, listener] : mListeners) {
            if (listener->count > 0) keys.insert(key);
            listener->count = 0;
        }
        return keys;
    }

private:
    // Each listener registers its own address with a proxy, so it sits on the heap and does not
    // move when the map is filled.
    std::map<Quarn::unistring, std::unique_ptr<Listener>> mListeners;
};

// Retargeting compares props of these types and announces them only on a difference. The other
// types are announced at every change of target.
bool IsScalarOrStringType(int32_t type) {
    return (type >= 1 && type <= 11) || type == 18 || type == 25;
}

TEST(PropProxyTest, RetargetingAnnouncesWhatClientsWouldSeeChange) {
    PropGroup first(GetSelectionPropDescriptors(), nullptr);
    PropGroup second(GetSelectionPropDescriptors(), nullptr);
    // The second group differs from the first in three props, once by value, once by the mixed
    // flag and once by the enabled flag. Each kind of difference has to be noticed.
    second.GetModelProp(PropKeys::ObjectName)->StoreUnistring(u"Name", true);
    second.GetModelProp(PropKeys::PenWidth)->SetMixed(true);
    second.GetModelProp(PropKeys::AnchorTop)->SetEnabled(true);

    PropGroupProxy proxies(GetSelectionPropDescriptors());
    ProxyListeners listeners(proxies);
    proxies.SetTarget(&first);
    EXPECT_EQ(listeners.Announced().size(), 233u);

    proxies.SetTarget(&second);
    std::set<Quarn::unistring> expected{PropKeys::ObjectName, PropKeys::PenWidth, PropKeys::AnchorTop};
    for (const PropDescriptor* descriptor : GetSelectionPropDescriptors())
        if (!IsScalarOrStringType(descriptor->type)) expected.insert(*descriptor->key);
    EXPECT_EQ(listeners.Announced(), expected);
    EXPECT_EQ(proxies.GetUnistring(PropKeys::ObjectName), u"Name");
    EXPECT_TRUE(proxies.IsMixed(PropKeys::PenWidth));

    // Setting the target it already has is no change, so even the types that are not compared stay
    // silent.
    proxies.SetTarget(&second);
    EXPECT_TRUE(listeners.Announced().empty());

    // A client edit through a proxy reaches the prop as a client edit.
    proxies.SetInt(PropKeys::LineStyle, 3);
    EXPECT_EQ(second.GetInt(PropKeys::LineStyle), 3);
    EXPECT_FALSE(second.GetModelProp(PropKeys::LineStyle)->IsFromModel());
    EXPECT_EQ(listeners.Announced(), std::set<Quarn::unistring>{PropKeys::LineStyle});

    // Detaching names the group that goes away. Since the proxies follow the second group,
    // detaching from the first leaves them where they are.
    proxies.DetachFrom(&first);
    EXPECT_EQ(proxies.GetTarget(), &second);
    proxies.DetachFrom(&second);
    EXPECT_EQ(listeners.Announced().size(), 233u);
    // The reference is kept across the detaching and the new target below: the proxy object stays
    // the same and only what it forwards to changes.
    PropBase& detached = *proxies.GetProp(PropKeys::ObjectName);
    EXPECT_EQ(detached.GetType(), 0);
    EXPECT_EQ(detached.GetKey(), u"");
    EXPECT_EQ(detached.GetUnistring(), u"");
    EXPECT_EQ(proxies.GetProp(PropKeys::ObjectSubComponent)->GetState(), Quarn::OVStyle::kNormal);

    // Nothing keeps what is set on a detached proxy.
    detached.SetUnistring(u"Lost");
    proxies.SetTarget(&second);
    EXPECT_EQ(detached.GetUnistring(), u"Name");
}

} // namespace
