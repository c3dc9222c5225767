/*
 * Checks a cache of rendered view pictures: how its keys order, who holds an entry, what it
 * refuses, and how it stays within a byte budget. A test acquires an entry for a view and a key,
 * which draws the view into an image and returns the entry with one reference for the caller
 * beside the cache's own. Releasing the caller's reference leaves the entry idle but findable.
 * Evicting or invalidating takes the picture away and keeps the entry, so holders' pointers stay
 * good and a later use can draw it again. Tests that acquire must balance their releases by hand.
 */
#include "layout/render/FieldBitmapCache.h"

#include "viewkit/BaseView.h"
#include "viewkit/Viewkit.h"

#include "testing/Testing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fields other than the object key keep their defaults, so two keys made from the same number
// compare equal.
FieldBitmapKey MakeKey(uint64_t object) {
    FieldBitmapKey key;
    key.objectKey = Quarn::KTSerialKey<9>(object);
    return key;
}

TEST(FieldBitmapKey, OrdersFieldByFieldInDeclaredOrder) {
    using Edit = void (*)(FieldBitmapKey&);
    // Both edits start from identical keys, so the edited field alone decides the order. The
    // "unsigned" rows give the higher key a set top bit: 0x80000000 read as signed would be
    // negative and order before 0x7FFFFFFF.
    struct Case {
        const char* name;
        Edit makeLower;
        Edit makeHigher;
    };
    // Each pair differs in one field only; the lower key must order first.
    const Case cases[] = {
        {"object", [](FieldBitmapKey& k) { k.objectKey = Quarn::KTSerialKey<9>(7); },
         [](FieldBitmapKey& k) { k.objectKey = Quarn::KTSerialKey<9>(8); }},
        {"state word unsigned", [](FieldBitmapKey& k) { k.stateWord = 0x7FFFFFFF; },
         [](FieldBitmapKey& k) { k.stateWord = 0x80000000; }},
        {"width", [](FieldBitmapKey& k) { k.width = 10; }, [](FieldBitmapKey& k) { k.width = 10.5; }},
        {"height", [](FieldBitmapKey& k) { k.height = 3; }, [](FieldBitmapKey& k) { k.height = 4; }},
        {"render scale", [](FieldBitmapKey& k) { k.renderScale = 1; },
         [](FieldBitmapKey& k) { k.renderScale = 2; }},
        {"pixel ratio", [](FieldBitmapKey& k) { k.pixelRatio = 1; },
         [](FieldBitmapKey& k) { k.pixelRatio = 1.5; }},
        {"first colour red",
         [](FieldBitmapKey& k) {
             // The later channels run the other way, 1 here against 0 in the higher key, so the
             // order holds only if red is compared before them.
             k.firstColor = {0.1f, 1, 1, 1};
         },
         [](FieldBitmapKey& k) {
             k.firstColor = {0.2f, 0, 0, 0};
         }},
        {"first colour alpha",
         [](FieldBitmapKey& k) {
             k.firstColor = {1, 1, 1, 0.5f};
         },
         [](FieldBitmapKey& k) {
             k.firstColor = {1, 1, 1, 1};
         }},
        {"second colour",
         [](FieldBitmapKey& k) {
             // Blue is lower here while alpha is higher, which shows that blue decides before
             // alpha.
             k.secondColor = {0, 0, 0.3f, 1};
         },
         [](FieldBitmapKey& k) {
             k.secondColor = {0, 0, 0.4f, 0};
         }},
        {"flag word unsigned", [](FieldBitmapKey& k) { k.flagWord = 1; },
         [](FieldBitmapKey& k) { k.flagWord = 0xFFFFF000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldBitmapKey lower = MakeKey(1), higher = MakeKey(1);
        c.makeLower(lower);
        c.makeHigher(higher);
        EXPECT_TRUE(lower < higher);
        EXPECT_FALSE(higher < lower);
        EXPECT_FALSE(lower == higher);
    }

    // An earlier field decides before any later one.
    FieldBitmapKey a = MakeKey(1), b = MakeKey(2);
    // Width and flag word are both larger in a, yet a still orders first because its object key 1
    // is below 2.
    a.width = 500;
    a.flagWord = 0xFFFFFFFF;
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(MakeKey(3) == MakeKey(3));

    FieldBitmapKey flags;
    // The render flags are the eight bits above the lowest twelve: dropping 123 from 0xABCDE123
    // leaves 0xABCDE, whose low byte is 0xDE.
    flags.flagWord = 0xABCDE123;
    EXPECT_EQ(flags.GetRenderFlags(), 0xDEu);
}

// Gives each test a fresh cache and a 1000 x 1000 window root for its views to lie in.
class FieldBitmapCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ResetAll();
        mRoot = new CVBasic;
        mRoot->SetIsWindowRoot(true);
        mRoot->SetFrame({0, 0, 1000, 1000});
    }
    void TearDown() override {
        // The cache goes first, while the views are still there; then the root is released and the
        // views waiting for release are flushed, before the global reset.
        mCache.reset();
        mRoot->Release();
        Viewkit::ForceFlushAutoReleasedViews();
        Testing::ResetAll();
    }

    // The root's hold keeps the view alive after the Release here, so callers get a borrowed
    // pointer and must not release it.
    IView* AddView(Quarn::CoordRect frame) {
        auto* view = new CVBasic;
        view->SetFrame(frame);
        mRoot->AddChild(view);
        view->Release();
        return view;
    }
    /// Views of 100 x 100 at this ratio take 16,000,000 bytes: two fit the budget, three do not.
    void UseLargePixels() { mRoot->SetBackingScaleFactor(20); }
    FieldBitmapCache& Cache() { return *mCache; }

    IView* mRoot{nullptr};
    std::unique_ptr<FieldBitmapCache> mCache{std::make_unique<FieldBitmapCache>()};
};

TEST_F(FieldBitmapCacheTest, ViewsWithOneKeyShareOneEntryKeptIdleUntilPurged) {
    IView* first = AddView({0, 0, 40, 20});
    IView* second = AddView({100, 0, 40, 20});
    const FieldBitmapKey key = MakeKey(5);

    FieldBitmapEntry* entry = Cache().Acquire(*first, key);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->IsReady());
    EXPECT_TRUE(entry->IsKept());
    // One reference is the caller's and one the cache's own; the second view below makes it three.
    EXPECT_EQ(entry->refCount, 2u);
    EXPECT_EQ(entry->image->GetWidth(), 40);
    EXPECT_EQ(entry->neededBytes, 40 * 4 * 20);
    EXPECT_EQ(Cache().GetTotalBytes(), entry->neededBytes);
    EXPECT_EQ(Cache().Acquire(*second, key), entry);
    EXPECT_EQ(entry->refCount, 3u);
    EXPECT_EQ(Cache().GetEntryCount(), 1u);

    // The count goes from 3 to 2, so one view still holds the entry. The next release leaves only
    // the cache's reference, and that is what makes an entry idle.
    Cache().ReleaseEntry(entry);
    EXPECT_EQ(Cache().GetIdleCount(), 0u);
    Cache().ReleaseEntry(entry);
    EXPECT_EQ(Cache().GetIdleCount(), 1u);
    // Find takes no reference: the single release after the next Acquire is enough to make the
    // entry idle again.
    EXPECT_EQ(Cache().Find(key), entry);

    // A view coming back to the key takes the idle entry again.
    EXPECT_EQ(Cache().Acquire(*first, key), entry);
    EXPECT_EQ(Cache().GetIdleCount(), 0u);
    Cache().ReleaseEntry(entry);

    // Purging drops the cache's last reference, so entry must not be used from here on.
    Cache().PurgeIdle();
    EXPECT_EQ(Cache().GetIdleCount(), 0u);
    EXPECT_EQ(Cache().Find(key), nullptr);
    EXPECT_EQ(Cache().GetTotalBytes(), 0);
}

/// A view that takes a picture of its own key when it is drawn, as a field
/// lying within another field's picture does.
class AcquiringView : public CVBasic {
public:
    AcquiringView(FieldBitmapCache& cache, const FieldBitmapKey& key) : mCache(cache), mKey(key) {}
    void DrawView(IGraphics&, const Quarn::CoordRect&) override {
        // Its own picture draws it again, as it is: no picture within it.
        if (held || mAcquiring) return;
        // Acquire draws this view to make its picture, which comes back into DrawView before held
        // is set. Without this flag that inner call would acquire again, without end.
        mAcquiring = true;
        held = mCache.Acquire(*this, mKey);
        mAcquiring = false;
    }
    // Carries a reference this view never gives back; the test has to release it.
    FieldBitmapEntry* held{nullptr};

private:
    bool mAcquiring{false};
    FieldBitmapCache& mCache;
    FieldBitmapKey mKey;
};

TEST_F(FieldBitmapCacheTest, AViewOfTheSameKeyDrawnIntoAPictureSharesItsEntry) {
    IView* outer = AddView({0, 0, 40, 20});
    const FieldBitmapKey key = MakeKey(7);
    auto* inner = new AcquiringView(Cache(), key);
    inner->SetFrame({10, 5, 40, 20});
    mRoot->AddChild(inner);
    inner->Release();

    // The inner view is a sibling lying over the outer one, so drawing the outer picture draws it
    // too, and its own Acquire for the same key runs inside this call.
    FieldBitmapEntry* entry = Cache().Acquire(*outer, key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(inner->held, entry);
    EXPECT_EQ(Cache().GetEntryCount(), 1u);
    // The cache, the outer view and the inner view hold one each, while the bytes are charged
    // once.
    EXPECT_EQ(entry->refCount, 3u);
    EXPECT_EQ(Cache().GetTotalBytes(), entry->neededBytes);
    // One release is for the outer view, the other for inner->held.
    Cache().ReleaseEntry(entry);
    Cache().ReleaseEntry(entry);
    Cache().PurgeIdle();
    EXPECT_EQ(Cache().GetEntryCount(), 0u);
    EXPECT_EQ(Cache().GetTotalBytes(), 0);
}

TEST_F(FieldBitmapCacheTest, RefusesViewsAboveThePerEntryLimitAndViewsNotShown) {
    struct Case {
        double side;
        bool cached;
    };
    // (281 + 5)^2 x 4 = 327,184 fits 0x50000; (282 + 5)^2 x 4 = 329,476 does not.
    for (const Case c : {Case{281, true}, Case{282, false}}) {
        SCOPED_TRACE(c.side);
        IView* view = AddView({0, 0, c.side, c.side});
        // The side serves as the object key, so the second case cannot be answered with the first
        // one's entry.
        FieldBitmapEntry* entry = Cache().Acquire(*view, MakeKey(uint64_t(c.side)));
        EXPECT_EQ(entry != nullptr, c.cached);
        // The refused case passes null here, so ReleaseEntry has to accept it.
        Cache().ReleaseEntry(entry);
    }

    // Both views are small, so it is not the size limit that refuses them: one is invisible, the
    // other starts at x = 2000, beyond the root's width of 1000.
    IView* hidden = AddView({0, 0, 10, 10});
    hidden->SetVisible(false);
    IView* outside = AddView({2000, 0, 10, 10});
    EXPECT_EQ(Cache().Acquire(*hidden, MakeKey(1)), nullptr);
    EXPECT_EQ(Cache().Acquire(*outside, MakeKey(2)), nullptr);
}

TEST_F(FieldBitmapCacheTest, MakingRoomEvictsTheLeastRecentlyDrawnButKeepsItForItsHolders) {
    // At a ratio of 20 a side of 100 becomes 2,000 pixels, and 2,000 x 2,000 x 4 is 16,000,000
    // bytes. The per-entry limit does not refuse such views, as it goes by the view's own units
    // and not by pixels.
    UseLargePixels();
    IView* a = AddView({0, 0, 100, 100});
    IView* b = AddView({100, 0, 100, 100});
    IView* c = AddView({200, 0, 100, 100});
    FieldBitmapEntry* ea = Cache().Acquire(*a, MakeKey(1));
    FieldBitmapEntry* eb = Cache().Acquire(*b, MakeKey(2));
    ASSERT_TRUE(ea && eb);
    EXPECT_EQ(ea->neededBytes, 16'000'000);
    ea->StampDrawn();
    eb->StampDrawn();
    ea->StampDrawn(); // a was drawn last; b is now the oldest drawing

    // A third picture would bring the total to 48,000,000 bytes, so one must go, and b has the
    // oldest drawing stamp.
    FieldBitmapEntry* ec = Cache().Acquire(*c, MakeKey(3));
    ASSERT_NE(ec, nullptr);
    EXPECT_TRUE(ea->IsReady());
    EXPECT_TRUE(eb->IsEvicted());
    EXPECT_FALSE(eb->IsRendered());
    EXPECT_EQ(eb->image, nullptr);
    EXPECT_EQ(eb->chargedBytes, 0);
    // Still the view's and the cache's.
    EXPECT_EQ(Cache().Find(MakeKey(2)), eb);
    EXPECT_EQ(eb->refCount, 2u);
    EXPECT_EQ(Cache().GetTotalBytes(), 32'000'000);

    // While the budget is full an evicted entry is not drawn again...
    Cache().GetEntryRect(*eb, *b);
    // The pictures of a and c fill the budget, and asking for the rectangle does not push either
    // out to make room for b.
    EXPECT_FALSE(eb->IsRendered());
    // ...until room is freed.
    Cache().ReleaseEntry(ec);
    // The first release gave back the view's reference; this one gives back the cache's, which
    // removes the entry at once, without a purge. ec is not valid afterwards.
    Cache().ReleaseEntry(ec);
    EXPECT_EQ(Cache().Find(MakeKey(3)), nullptr);
    EXPECT_EQ(Cache().GetEntryRect(*eb, *b), (Quarn::CoordRect{0, 0, 100, 100}));
    EXPECT_TRUE(eb->IsReady());
    // The rectangle is in view units, 100 wide, while the image has 100 x 20 = 2,000 pixels
    // across.
    EXPECT_EQ(eb->image->GetWidth(), 2000);
    Cache().ReleaseEntry(ea);
    Cache().ReleaseEntry(eb);
}

TEST_F(FieldBitmapCacheTest, MakingRoomFirstLetsGoOfIdleEntries) {
    UseLargePixels();
    IView* a = AddView({0, 0, 100, 100});
    IView* b = AddView({100, 0, 100, 100});
    IView* c = AddView({200, 0, 100, 100});
    FieldBitmapEntry* ea = Cache().Acquire(*a, MakeKey(1));
    FieldBitmapEntry* eb = Cache().Acquire(*b, MakeKey(2));
    ASSERT_TRUE(ea && eb);
    eb->StampDrawn(); // a is the oldest drawing, but held; b is only the cache's
    Cache().ReleaseEntry(eb);

    FieldBitmapEntry* ec = Cache().Acquire(*c, MakeKey(3));
    ASSERT_NE(ec, nullptr);
    // An idle entry is dropped altogether, unlike an evicted one, which can still be found by its
    // key. eb must not be used after this.
    EXPECT_EQ(Cache().Find(MakeKey(2)), nullptr);
    EXPECT_TRUE(ea->IsReady());
    EXPECT_EQ(Cache().GetIdleCount(), 0u);
    Cache().ReleaseEntry(ea);
    Cache().ReleaseEntry(ec);
}

TEST_F(FieldBitmapCacheTest, EnsureRoomRunsOutWhenOnlyEvictedEntriesRemain) {
    UseLargePixels();
    IView* a = AddView({0, 0, 100, 100});
    FieldBitmapEntry* ea = Cache().Acquire(*a, MakeKey(1));
    ASSERT_NE(ea, nullptr);
    Cache().Evict(*ea);
    EXPECT_EQ(Cache().GetTotalBytes(), 0);
    // The one entry has no bytes left to give, so the search for something to evict must end in
    // failure instead of going on.
    EXPECT_FALSE(Cache().EnsureRoom(FieldBitmapCache::kBudgetBytes + 1, FieldBitmapCache::kEvictAsNeeded));
    // The limit is inclusive: with nothing charged, a request for exactly the budget fits without
    // evicting.
    EXPECT_TRUE(Cache().EnsureRoom(FieldBitmapCache::kBudgetBytes, FieldBitmapCache::kNoEviction));
    Cache().ReleaseEntry(ea);
}

TEST_F(FieldBitmapCacheTest, InvalidatingAnObjectKeepsEntriesAndRendersThemOnNextUse) {
    IView* a = AddView({0, 0, 30, 30});
    IView* b = AddView({50, 0, 30, 30});
    FieldBitmapEntry* ea = Cache().Acquire(*a, MakeKey(1));
    FieldBitmapEntry* eb = Cache().Acquire(*b, MakeKey(2));
    ASSERT_TRUE(ea && eb);

    // Entries are matched by the object key inside their key, so 1 reaches the entry made with
    // MakeKey(1) and leaves the other alone.
    Cache().InvalidateObject(Quarn::KTSerialKey<9>(1));
    EXPECT_EQ(Cache().GetInvalidateKey(), Quarn::KTSerialKey<9>(1));
    EXPECT_FALSE(ea->IsRendered());
    EXPECT_TRUE(eb->IsRendered());
    EXPECT_EQ(ea->refCount, 2u);

    Cache().GetEntryRect(*ea, *a);
    EXPECT_TRUE(ea->IsReady());
    // Drawing again must not charge the entry twice: two pictures of 30 x 30 x 4 bytes make 7,200.
    EXPECT_EQ(Cache().GetTotalBytes(), 2 * 30 * 30 * 4);

    Cache().InvalidateAll();
    EXPECT_FALSE(eb->IsRendered());
    // Acquiring an invalidated entry draws it again and adds a reference, which is why eb is
    // released twice below.
    EXPECT_EQ(Cache().Acquire(*b, MakeKey(2)), eb);
    EXPECT_TRUE(eb->IsReady());
    Cache().ReleaseEntry(eb);
    Cache().ReleaseEntry(eb);
    Cache().ReleaseEntry(ea);
}

} // namespace

namespace {

/// Paints its whole bounds in one opaque colour, as a field's background does.
class FilledView : public CVBasic {
public:
    void DrawView(IGraphics& graphics, const Quarn::CoordRect&) override {
        // Opaque red reads back as 0xFFFF0000, alpha in the top byte, so an unpainted pixel would
        // show as a different value.
        graphics.SetFillColor({1, 0, 0, 1});
        graphics.FillRect(GetBounds());
    }
};

} // namespace

// A zoomed layout shows a field larger than its own units: its picture has
// the pixels the window shows, and every one of them is the field's, the
// far corner included.
TEST_F(FieldBitmapCacheTest, APictureOfAZoomedViewHoldsAllTheWindowShowsOfIt) {
    // The expected sizes are the field's 40 x 20 times the zoom, so 1.25 gives 50 x 25.
    const struct Case {
        double zoom;
        int width, height;
    } kCases[] = {{1, 40, 20}, {1.5, 60, 30}, {2, 80, 40}, {3, 120, 60}, {1.25, 50, 25}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.zoom);
        auto* zoomed = new CVBasic;
        zoomed->SetFrame({0, 0, 1000, 1000});
        // The zoom sits on the parent; the field's own frame stays 40 x 20, so the cache has to
        // take the scale from above the view.
        zoomed->SetAffineTransform({c.zoom, c.zoom, {}});
        mRoot->AddChild(zoomed);
        zoomed->Release();
        auto* field = new FilledView;
        field->SetFrame({10, 10, 40, 20});
        zoomed->AddChild(field);
        field->Release();

        FieldBitmapKey key = MakeKey(11);
        // The key carries the width as shown, 60 at a zoom of 1.5, so each zoom has a key of its
        // own.
        key.width = 40 * c.zoom;
        FieldBitmapEntry* entry = Cache().Acquire(*field, key);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->IsReady());
        ASSERT_EQ(entry->image->GetWidth(), c.width);
        ASSERT_EQ(entry->image->GetHeight(), c.height);
        // A picture drawn at the unzoomed size would fill only the near corner of a larger image,
        // so the far corners are read too.
        for (const auto& [x, y] : {std::pair{0, 0}, {c.width - 1, 0}, {0, c.height - 1}, {c.width - 1, c.height - 1}})
            EXPECT_EQ(entry->image->GetPixel(x, y), 0xFFFF0000u) << x << "," << y;
        // Gives back the view's and the cache's references, so no picture of this zoom remains
        // when its view is removed.
        Cache().ReleaseEntry(entry);
        Cache().ReleaseEntry(entry);
        Cache().PurgeIdle();
        zoomed->RemoveFromParent();
    }
}
