// Hosted files on a PostgreSQL server of the bench's own (a cluster in a
// temporary folder on a Unix socket): opening a hosted copy of a key tree of
// 10,000 and of 100,000 records (one node of 120 bytes a record), a commit of
// one record, and listing a server that hosts 500 files, each against the
// same work done directly through libpq on the same server. The last lines
// give the ratios and how each grows from 10,000 to 100,000 records.

#include "dbcore/KTFile.h"
#include "dbcore/KTHost.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "testing/PostgresServer.h"
#include "testing/TemporaryFolder.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace Quarn;

namespace {

constexpr int kHostedFiles = 500;

struct BenchServer {
    Testing::PostgresServer server;
    HostAddress host;
    bool ready{false};

    BenchServer() {
        if (!server.IsStarted()) return;
        host.host = server.GetSocketFolder();
        ready = Host("Records10000", 10000) && Host("Records100000", 100000) && MakeListed();
    }

    bool Host(const std::string& name, uint32_t records) {
        Testing::TemporaryFolder folder;
        KTFile local;
        if (local.Create(UniversalPath::FromPlatform(folder.Append("r.ovk"))).IsError()) return false;
        KTPosition items;
        items.PutAnchor(local, KItems);
        const std::string value(120, 'v');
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
    benchmark::Shutdown();
    return 0;
}
