// Layout undo snapshots: a layout of 100, 1,000 and 5,000 objects written
// into a temporary store and read back whole, against copying the same rows
// with plain SQLite statements into (and out of) an in-memory store of the
// same table; and the store's bytes after 1,000 edits, each kept as a step.
// The last lines give how many times slower the snapshots are, and how a
// snapshot's time grows from 100 objects to 5,000.

#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/OVLayout.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Quarn;

namespace {

/// One node as the key tree stores it: its parent's path, its key, its data.
struct Row {
    std::vector<uint8_t> parent;
    std::vector<uint8_t> key;
    std::vector<uint8_t> value;
};

/// A layout of `count` text and field objects in a catalog of a temporary file.
class LayoutOfObjects {
public:
    explicit LayoutOfObjects(int64_t count) {
        mFile->CreateTemporary();
        mStore->CreateTemporary();
        mCatalog = std::make_unique<OVLayoutCatalog>(*mFile);
        mLayout = std::make_unique<OVLayout>(*mCatalog);
        // A restore writes the layout's own styles back into its member:
        // the layout must be one of the catalog's.
        mLayout->Create(u"Objects");
        for (int64_t i = 0; i < count; ++i) {
            const CoordRect bounds{double(20 + i % 40 * 10), double(20 + i / 40 * 24), 120, 20};
            mLayout->AddTextObject(unistring::FromUTF8("Label " + std::to_string(i)), bounds);
        }
    }
    OVLayout& Layout() { return *mLayout; }
    KTFile& Store() { return *mStore; }
    KTKey<255> NodeKey(int32_t id) const {
        KTKey<255> key(KTKey<2>(uint8_t{62}));
        key.Append(KTInt32Key(static_cast<uint32_t>(id)));
        return key;
    }
    bool Write(int32_t id) {
        KTPosition root;
        root.SetAnchorToRoot(*mStore);
        const KTKey<255> key = NodeKey(id);
        if (root.NodeExists(key)) root.Delete(key);
        KTPosition node;
        return !node.PutAnchor(root, key).IsError() && !mLayout->WriteSnapshot(node).IsError();
    }
    bool Read(int32_t id) {
        KTPosition root;
        root.SetAnchorToRoot(*mStore);
        KTPosition node;
        return !node.SetAnchor(root, NodeKey(id)).IsError() && !mLayout->ReadSnapshot(node).IsError();
    }
    /// Every row below the snapshot node, as the raw copy stores them.
    std::vector<Row> Rows(int32_t id) {
        std::vector<Row> rows;
        KTPosition root;
        root.SetAnchorToRoot(*mStore);
        const KTKey<255> node = NodeKey(id);
        root.ForEachChild(node, [&](KTPosition::Bytes key, KTPosition::Bytes value) {
            rows.push_back({std::vector<uint8_t>(node.GetContent(), node.GetContent() + node.GetLength()),
                            std::vector<uint8_t>(key.begin(), key.end()),
                            std::vector<uint8_t>(value.begin(), value.end())});
            return true;
        });
        root.ForEachBelowChildren(node, [&](KTPosition::Bytes between, KTPosition::Bytes key, KTPosition::Bytes value) {
            Row row;
            row.parent.assign(node.GetContent(), node.GetContent() + node.GetLength());
            row.parent.insert(row.parent.end(), between.begin(), between.end());
            row.key.assign(key.begin(), key.end());
            row.value.assign(value.begin(), value.end());
            rows.push_back(std::move(row));
            return true;
        });
        return rows;
    }
    /// The bytes of paths, keys and data the snapshots 1 to `last` hold.
    size_t StoreBytes(int32_t last) {
        size_t bytes = 0;
        for (int32_t id = 1; id <= last; ++id)
            for (const Row& row : Rows(id))
                bytes += row.parent.size() + row.key.size() + row.value.size();
        return bytes;
    }

private:
    RefCountedObjPtr<KTFile> mFile{new KTFile};
    RefCountedObjPtr<KTFile> mStore{new KTFile};
    std::unique_ptr<OVLayoutCatalog> mCatalog;
    std::unique_ptr<OVLayout> mLayout;
};

/// An in-memory SQLite store of the key tree's table.
class PlainStore {
public:
    PlainStore() {
        sqlite3_open(":memory:", &mDb);
        sqlite3_exec(mDb,
                     "CREATE TABLE kt(parent BLOB NOT NULL, key BLOB NOT NULL, value BLOB, "
                     "PRIMARY KEY(parent, key)) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(mDb, "INSERT OR REPLACE INTO kt VALUES (?1, ?2, ?3)", -1, &mInsert, nullptr);
        // The store holds the one snapshot: reading it back reads every row.
        sqlite3_prepare_v2(mDb, "SELECT parent, key, value FROM kt ORDER BY parent, key", -1, &mSelect, nullptr);
    }
    ~PlainStore() {
        sqlite3_finalize(mInsert);
        sqlite3_finalize(mSelect);
        sqlite3_close(mDb);
    }
    void Write(const std::vector<Row>& rows) {
        sqlite3_exec(mDb, "BEGIN; DELETE FROM kt;", nullptr, nullptr, nullptr);
        for (const Row& row : rows) {
            sqlite3_bind_blob(mInsert, 1, row.parent.data(), int(row.parent.size()), SQLITE_STATIC);
            sqlite3_bind_blob(mInsert, 2, row.key.data(), int(row.key.size()), SQLITE_STATIC);
            sqlite3_bind_blob(mInsert, 3, row.value.data(), int(row.value.size()), SQLITE_STATIC);
            sqlite3_step(mInsert);
            sqlite3_reset(mInsert);
        }
        sqlite3_exec(mDb, "COMMIT;", nullptr, nullptr, nullptr);
    }
    size_t Read() {
        size_t bytes = 0;
        while (sqlite3_step(mSelect) == SQLITE_ROW)
            bytes += size_t(sqlite3_column_bytes(mSelect, 2));
        sqlite3_reset(mSelect);
        return bytes;
    }

private:
    sqlite3* mDb{nullptr};
    sqlite3_stmt* mInsert{nullptr};
    sqlite3_stmt* mSelect{nullptr};
};

void SnapshotWrite(benchmark::State& state) {
    LayoutOfObjects layout(state.range(0));
    for (auto _ : state)
        if (!layout.Write(1)) return state.SkipWithError("the snapshot was not written");
}

void PlainWrite(benchmark::State& state) {
    LayoutOfObjects layout(state.range(0));
    if (!layout.Write(1)) return state.SkipWithError("the snapshot was not written");
    const std::vector<Row> rows = layout.Rows(1);
    PlainStore plain;
    for (auto _ : state)
        plain.Write(rows);
    state.counters["rows"] = double(rows.size());
}

void SnapshotRestore(benchmark::State& state) {
    LayoutOfObjects layout(state.range(0));
    if (!layout.Write(1)) return state.SkipWithError("the snapshot was not written");
    for (auto _ : state)
        if (!layout.Read(1)) return state.SkipWithError("the snapshot was not read");
}

void PlainRestore(benchmark::State& state) {
    LayoutOfObjects layout(state.range(0));
    if (!layout.Write(1)) return state.SkipWithError("the snapshot was not written");
    const std::vector<Row> rows = layout.Rows(1);
    PlainStore plain;
    plain.Write(rows);
    for (auto _ : state)
        benchmark::DoNotOptimize(plain.Read());
}

/// 1,000 edits of a layout of 100 objects, each kept as a step with its
/// snapshot, as the undo manager keeps them.
void StoreAfterEdits(benchmark::State& state) {
    for (auto _ : state) {
        LayoutOfObjects layout(100);
        for (int32_t edit = 1; edit <= 1000; ++edit) {
            if (!layout.Write(edit)) return state.SkipWithError("the snapshot was not written");
            LayoutObject* object = layout.Layout().GetObjectStore().GetAt(size_t(edit) % 100);
            CoordRect bounds = object->GetBounds();
            bounds.x += 1;
            object->SetBounds(bounds);
        }
        state.counters["store bytes"] = double(layout.StoreBytes(1000));
    }
}

BENCHMARK(SnapshotWrite)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWrite)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(SnapshotRestore)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRestore)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreAfterEdits)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* objects : {"100", "1000", "5000"}) {
        for (const char* step : {"Write", "Restore"}) {
            const double snapshot = reporter.Time(std::string("Snapshot") + step + "/" + objects);
            const double plain = reporter.Time(std::string("Plain") + step + "/" + objects);
            if (snapshot > 0 && plain > 0)
                std::printf("snapshot / plain SQLite, %s of %s objects: %.2f\n", step, objects, snapshot / plain);
        }
    }
    for (const char* step : {"Write", "Restore"}) {
        const double small = reporter.Time(std::string("Snapshot") + step + "/100");
        const double large = reporter.Time(std::string("Snapshot") + step + "/5000");
        if (small > 0 && large > 0)
            std::printf("snapshot %s, growth from 100 to 5000 objects: %.1f times the time for 50 times the objects\n",
                        step, large / small);
    }
    benchmark::Shutdown();
    return 0;
}
