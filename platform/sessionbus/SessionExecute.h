#pragma once

#include <string>

namespace SessionBus {

/// The interface, and its one method taking one string, that another program
/// offers for commands sent to it.
inline constexpr const char* kExecuteInterface = "org.orvel.Execute";
inline constexpr const char* kExecuteMethod = "Execute";

enum class ExecuteResult {
    kDone = 0,
    /// No session bus to reach (none named, or it does not answer).
    kNoBus,
    /// The service or topic makes no valid bus name or object path.
    kBadName,
    /// Nobody owns the bus name.
    kNoService,
    /// The service did not answer in time.
    kTimedOut,
    /// The service answered with an error (no such object or method, or its own).
    kRefused,
};

/// Calls Execute(command) on the object at `objectPath` of `busName`, over a
/// connection to the session bus of its own that is closed after the call,
/// waiting up to `timeoutMilliseconds`. A service that is not running is not
/// started for the call. With an error text, the bus's message on failure.
ExecuteResult SendExecute(const std::string& busName, const std::string& objectPath, const std::string& command,
                          int timeoutMilliseconds, std::string* error = nullptr);

/// The object path a topic names: a valid object path stays as it is; any
/// other text (a file's path, a word) becomes one with each of its parts
/// between slashes escaped ("/home/a/My File.txt" gives
/// "/home/a/My_20File_2etxt"); nothing but slashes gives "/".
std::string ObjectPathForTopic(const std::string& topic);

} // namespace SessionBus
