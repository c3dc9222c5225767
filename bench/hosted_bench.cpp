// Hosted files on a PostgreSQL server of the bench's own (a cluster in a
// temporary folder on a Unix socket): opening a hosted copy of a key tree of
// 10,000 and of 100,000 records (one node of 120 bytes a record), a commit of
// one record, and listing a server that hosts 500 files, each against the
// same work done directly through libpq on the same server. The last lines
// give the ratios and how each grows from 10,000 to 100,000 records.
//
// Then clients at once: 2, 8 and 32 clients, each a hosted open of its own on
// a thread of its own, each committing edits to random records and to one
// record all share. An edit adds one to a count the record holds, read and
// written through the client's tree; a commit the host refuses because
// another client changed the record meanwhile is counted as a conflict and
// the edit done again from what the host holds. Edits lost is what the
// counts on the host fall short of the edits committed (it must be 0); the
// throughput is set against the same UPDATEs sent straight through libpq.

#include "dbcore/KTFile.h"
#include "dbcore/KTHost.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "testing/PostgresServer.h"
#include "testing/TemporaryFolder.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Quarn;

namespace {

constexpr int kHostedFiles = 500;
// Records of the file the clients share, and edits each client commits.
constexpr uint32_t kSharedRecords = 100;
constexpr int kEditsAClient = 40;

struct BenchServer {
    Testing::PostgresServer server;
    HostAddress host;
    bool ready{false};

    BenchServer() {
        if (!server.IsStarted()) return;
        host.host = server.GetSocketFolder();
        ready = Host("Records10000", 10000) && Host("Records100000", 100000) && MakeListed() &&
                Host("Counts", kSharedRecords, "0");
    }

    bool Host(const std::string& name, uint32_t records, const std::string& filler = std::string(120, 'v')) {
        Testing::TemporaryFolder folder;
        KTFile local;
        if (local.Create(UniversalPath::FromPlatform(folder.Append("r.ovk"))).IsError()) return false;
        KTPosition items;
        items.PutAnchor(local, KItems);
        const std::string& value = filler;
        local.BeginTransaction();
        for (uint32_t i = 1; i <= records; ++i)
            items.Put(KTSerialKey<5>(i), value.data(), static_cast<uint32_t>(value.size()));
        if (local.CommitTransaction().IsError()) return false;
        return !local.HostInto(host, name, {}, "bench").IsError();
    }

    // Empty hosted files, marked as the listing finds them.
    bool MakeListed() {
        for (int i = 0; i < kHostedFiles; ++i) {
            const std::string name = "Listed" + std::to_string(i);
            if (server.RunSQL("postgres", "CREATE DATABASE \"" + name + "\"") != 0) return false;
            if (server.RunSQL("postgres", "COMMENT ON DATABASE \"" + name + "\" IS '" + kHostedFileMark + "'") != 0)
                return false;
        }
        return true;
    }
};

BenchServer& Server() {
    static BenchServer server;
    return server;
}

PGconn* Connect(const std::string& database) {
    const char* keywords[] = {"host", "dbname", nullptr};
    const char* values[] = {Server().host.host.c_str(), database.c_str(), nullptr};
    return PQconnectdbParams(keywords, values, 0);
}

void HostedOpen(benchmark::State& state) {
    if (!Server().ready) return state.SkipWithError("no PostgreSQL server");
    const UniversalPath path = MakeHostedPath(Server().host, "Records" + std::to_string(state.range(0)));
    for (auto _ : state) {
        KTFile file;
        if (file.OpenHosted(path, {}, "bench").IsError()) return state.SkipWithError("cannot open");
        benchmark::DoNotOptimize(file.GetModCount());
    }
}

void DirectRead(benchmark::State& state) {
    if (!Server().ready) return state.SkipWithError("no PostgreSQL server");
    const std::string database = "Records" + std::to_string(state.range(0));
    for (auto _ : state) {
        PGconn* connection = Connect(database);
        PGresult* result = PQexecParams(connection, "SELECT key, value FROM kt", 0, nullptr, nullptr, nullptr, nullptr, 1);
        benchmark::DoNotOptimize(PQntuples(result));
        PQclear(result);
        PQfinish(connection);
    }
}

void HostedCommit(benchmark::State& state) {
    if (!Server().ready) return state.SkipWithError("no PostgreSQL server");
    KTFile file;
    if (file.OpenHosted(MakeHostedPath(Server().host, "Records10000"), {}, "bench").IsError())
        return state.SkipWithError("cannot open");
    KTPosition items;
    items.SetAnchor(file, KItems);
    uint32_t round = 0;
    for (auto _ : state) {
        const std::string value = "value " + std::to_string(++round);
        file.BeginTransaction();
        items.Put(KTSerialKey<5>(5000), value.data(), static_cast<uint32_t>(value.size()));
        if (file.CommitTransaction().IsError()) return state.SkipWithError("commit failed");
    }
}

void DirectCommit(benchmark::State& state) {
    if (!Server().ready) return state.SkipWithError("no PostgreSQL server");
    PGconn* connection = Connect("Records10000");
    const std::string key = "\x01\x02\x03\x04\x05";
    uint32_t round = 0;
    for (auto _ : state) {
        const std::string value = "value " + std::to_string(++round);
        PQclear(PQexec(connection, "BEGIN"));
        const char* values[] = {key.data(), value.data()};
        const int lengths[] = {static_cast<int>(key.size()), static_cast<int>(value.size())};
        const int formats[] = {1, 1};
        PQclear(PQexecParams(connection,
                             "INSERT INTO kt(key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = "
                             "EXCLUDED.value",
                             2, nullptr, values, lengths, formats, 0));
        PQclear(PQexec(connection, "UPDATE ovhosted SET value = value + 1 WHERE name = 'revision'"));
        PQclear(PQexec(connection, "COMMIT"));
    }
    PQfinish(connection);
}

void HostedListing(benchmark::State& state) {
    if (!Server().ready) return state.SkipWithError("no PostgreSQL server");
    for (auto _ : state) {
        std::vector<std::string> names;
        if (ListHostedFiles(Server().host, {}, "bench", names).IsError()) return state.SkipWithError("no list");
        benchmark::DoNotOptimize(names.size());
    }
}

void DirectListing(benchmark::State& state) {
    if (!Server().ready) return state.SkipWithError("no PostgreSQL server");
    for (auto _ : state) {
        PGconn* connection = Connect("postgres");
        PGresult* result = PQexec(connection, "SELECT datname FROM pg_database WHERE NOT datistemplate");
        benchmark::DoNotOptimize(PQntuples(result));
        PQclear(result);
        PQfinish(connection);
    }
}

BENCHMARK(HostedOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(HostedCommit)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectCommit)->Unit(benchmark::kMillisecond);
BENCHMARK(HostedListing)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectListing)->Unit(benchmark::kMillisecond);

/// What clients at once did.
struct Contention {
    int64_t committed{0};
    int64_t conflicts{0};
    int64_t onHost{0};
    double seconds{0};
};

int64_t CountOf(std::string_view text) {
    int64_t count = 0;
    std::from_chars(text.data(), text.data() + text.size(), count);
    return count;
}

/// The record a client edits next: one of all, or the first for every client.
uint32_t NextRecord(std::mt19937& random, bool same) {
    return same ? 1 : std::uniform_int_distribution<uint32_t>(1, kSharedRecords)(random);
}

/// The records' nodes on the host: below KItems.
PGresult* ExecOnRecords(PGconn* connection, const char* sql) {
    const KTKey<255> items(KItems);
    const char* values[] = {reinterpret_cast<const char*>(items.GetContent())};
    const int lengths[] = {items.GetLength()};
    const int formats[] = {1};
    return PQexecParams(connection, sql, 1, nullptr, values, lengths, formats, 0);
}

int64_t HostTotal() {
    PGconn* connection = Connect("Counts");
    PGresult* result = ExecOnRecords(
        connection,
        "SELECT convert_from(value, 'UTF8') FROM kt WHERE key > $1 AND substring(key for length($1)) = $1");
    int64_t total = 0;
    for (int row = 0; row < PQntuples(result); ++row)
        total += CountOf(PQgetvalue(result, row, 0));
    PQclear(result);
    PQfinish(connection);
    return total;
}

void ResetCounts() {
    PGconn* connection = Connect("Counts");
    PQclear(ExecOnRecords(
        connection,
        "UPDATE kt SET value = '0'::bytea WHERE key > $1 AND substring(key for length($1)) = $1"));
    PQclear(PQexec(connection, "UPDATE ovhosted SET value = value + 1 WHERE name = 'revision'"));
    PQfinish(connection);
}

/// Each client a hosted open of its own, adding one to a record's count an
/// edit, done again from the host's value when the host refuses the commit.
Contention EngineClients(int clients, bool same) {
    ResetCounts();
    Contention result;
    std::atomic<int64_t> committed{0}, conflicts{0};
    const UniversalPath path = MakeHostedPath(Server().host, "Counts");
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client)
        threads.emplace_back([&, client] {
            KTFile file;
            if (file.OpenHosted(path, {}, "bench " + std::to_string(client)).IsError()) return;
            KTPosition items;
            items.SetAnchor(file, KItems);
            std::mt19937 random(static_cast<uint32_t>(client));
            for (int edit = 0; edit < kEditsAClient; ++edit) {
                const uint32_t record = NextRecord(random, same);
                for (;;) {
                    if (file.BeginTransaction().IsError()) return;
                    std::vector<uint8_t> bytes;
                    items.Get(KTSerialKey<5>(record), bytes);
                    const std::string value = std::to_string(
                        CountOf({reinterpret_cast<const char*>(bytes.data()), bytes.size()}) + 1);
                    items.Put(KTSerialKey<5>(record), value.data(), static_cast<uint32_t>(value.size()));
                    const DBError error = file.CommitTransaction();
                    if (!error.IsError()) break;
                    if (error.GetError() != kHostChangedMeanwhile) return;
                    ++conflicts;
                }
                ++committed;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.committed = committed;
    result.conflicts = conflicts;
    result.onHost = HostTotal();
    return result;
}

/// The same UPDATEs straight through libpq: each adds one on the server.
Contention DirectClients(int clients, bool same) {
    ResetCounts();
    Contention result;
    std::atomic<int64_t> committed{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client)
        threads.emplace_back([&, client] {
            PGconn* connection = Connect("Counts");
            std::mt19937 random(static_cast<uint32_t>(client));
            for (int edit = 0; edit < kEditsAClient; ++edit) {
                KTKey<255> key(KItems);
                key.Append(KTSerialKey<5>(NextRecord(random, same)));
                const char* values[] = {reinterpret_cast<const char*>(key.GetContent())};
                const int lengths[] = {key.GetLength()};
                const int formats[] = {1};
                PQclear(PQexec(connection, "BEGIN"));
                PQclear(PQexecParams(
                    connection,
                    "UPDATE kt SET value = convert_to((convert_from(value, 'UTF8')::bigint + 1)::text, "
                    "'UTF8') WHERE key = $1",
                    1, nullptr, values, lengths, formats, 0));
                PQclear(PQexec(connection, "UPDATE ovhosted SET value = value + 1 WHERE name = 'revision'"));
                PGresult* done = PQexec(connection, "COMMIT");
                if (PQresultStatus(done) == PGRES_COMMAND_OK) ++committed;
                PQclear(done);
            }
            PQfinish(connection);
        });
    for (std::thread& thread : threads)
        thread.join();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.committed = committed;
    result.onHost = HostTotal();
    return result;
}

void ReportContention() {
    if (!Server().ready) return;
    std::printf("\nclients at once, %d edits each (edits a second: engine / libpq)\n", kEditsAClient);
    for (const bool same : {false, true}) {
        for (const int clients : {2, 8, 32}) {
            const Contention engine = EngineClients(clients, same);
            const Contention direct = DirectClients(clients, same);
            const double engineRate = engine.committed / engine.seconds,
                         directRate = direct.committed / direct.seconds;
            std::printf(
                "%2d clients, %s: committed %lld of %d, edits lost %lld, conflicts reported %lld; "
                "%.0f / %.0f edits a second, %.2f times the libpq time\n",
                clients, same ? "one record" : "random records", static_cast<long long>(engine.committed),
                clients * kEditsAClient, static_cast<long long>(engine.committed - engine.onHost),
                static_cast<long long>(engine.conflicts), engineRate, directRate, directRate / engineRate);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* what, const std::string& ours, const std::string& direct) {
        const double a = reporter.Time(ours), b = reporter.Time(direct);
        if (a > 0 && b > 0) std::printf("%s: %.2f times the direct libpq time\n", what, a / b);
    };
    ratio("open 10,000 records", "HostedOpen/10000", "DirectRead/10000");
    ratio("open 100,000 records", "HostedOpen/100000", "DirectRead/100000");
    ratio("commit of one record", "HostedCommit", "DirectCommit");
    ratio("listing 500 hosted files", "HostedListing", "DirectListing");
    const double small = reporter.Time("HostedOpen/10000"), large = reporter.Time("HostedOpen/100000");
    if (small > 0 && large > 0) std::printf("open grows %.1f times for 10 times the records\n", large / small);
    ReportContention();
    benchmark::Shutdown();
    return 0;
}
