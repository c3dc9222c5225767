/*
 * Turns a key path into a 63-bit number and uses it as a PostgreSQL advisory lock held by the
 * connection's session. Taking it does not wait: a refused try is followed by a second query that
 * looks up who holds the lock.
 */
#include "dbcore/HostLocks.h"

#include "dbcore/KTHost.h"

namespace Quarn {

int64_t HostLockKey(std::span<const uint8_t> keyPath) {
    // FNV-1a over the path, kept positive.
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t byte : keyPath) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    // Clearing the top bit keeps the number within 0 to 2^63-1, so it fits a bigint. Two paths
    // that hash alike share one lock.
    return static_cast<int64_t>(hash & 0x7FFFFFFFFFFFFFFFull);
}

DBError TryHostLock(HostConnection& connection, int64_t key, bool& taken, std::string& holder) {
    taken = false;
    holder.clear();
    const std::string number = std::to_string(key);
    const char* values[] = {number.c_str()};
    DBError error = connection.Exec("SELECT pg_try_advisory_lock($1::bigint)", values);
    if (error.IsError()) return error;
    taken = connection.GetValue(0, 0) == "t";
    if (taken) return {};
    // A bigint lock is kept as its upper and lower halves.
    error = connection.Exec(
        "SELECT a.application_name FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
        "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 1 "
        "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
        "AND l.classid::bigint = ($1::bigint >> 32) AND l.objid::bigint = ($1::bigint & 4294967295) LIMIT 1",
        values);
    // The holder may let go between the two queries. No row, like a failed lookup, leaves holder
    // empty and still returns success with taken false.
    if (!error.IsError() && connection.GetRows() == 1) {
        holder.assign(connection.GetValue(0, 0).substr(0, 63));
        for (char& c : holder) {
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        }
    }
    return {};
}

// Session locks are counted by the server: a key taken twice on one connection needs two releases.
void ReleaseHostLock(HostConnection& connection, int64_t key) {
    const std::string number = std::to_string(key);
    const char* values[] = {number.c_str()};
    (void)connection.Exec("SELECT pg_advisory_unlock($1::bigint)", values);
}

} // namespace Quarn
