/*
 * Launches a program without a shell: the parameter text is split into words by GLib, put behind
 * the program's name and handed to an asynchronous spawn. Failures are sorted into StartResult
 * values, with GLib's message passed on.
 */
#include "sessionbus/StartProgram.h"

#include <glib.h>

#include <vector>

namespace SessionBus {

namespace {

// Blank parameters must bypass g_shell_parse_argv, which reports an error for text without words.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

StartResult Fail(GError* failure, StartResult result, std::string* error) {
    if (error) *error = failure && failure->message ? failure->message : "";
    if (failure) g_error_free(failure);
    return result;
}

} // namespace

StartResult StartProgram(const std::string& program, const std::string& parameters, const std::string& directory,
                         std::string* error) {
    if (program.empty()) return Fail(nullptr, StartResult::kNotFound, error);
    gchar** words = nullptr;
    gint count = 0;
    GError* failure = nullptr;
    if (!IsBlank(parameters) && !g_shell_parse_argv(parameters.c_str(), &count, &words, &failure))
        return Fail(failure, StartResult::kBadParameters, error);
    std::vector<gchar*> argv;
    // The program is one argument as it stands, so a path with spaces needs no quotes.
    argv.push_back(const_cast<gchar*>(program.c_str()));
    for (gint i = 0; i < count; ++i)
        argv.push_back(words[i]);
    argv.push_back(nullptr);
    const auto flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL);
    const gboolean started = g_spawn_async(directory.empty() ? nullptr : directory.c_str(), argv.data(), nullptr,
                                           flags, nullptr, nullptr, nullptr, &failure);
    // argv only borrows these strings, so they are freed after the spawn; a null `words` is fine
    // here.
    g_strfreev(words);
    if (started) return StartResult::kStarted;
    // A starting directory that cannot be entered also counts as not found.
    const bool missing = failure && failure->domain == G_SPAWN_ERROR &&
                         (failure->code == G_SPAWN_ERROR_NOENT || failure->code == G_SPAWN_ERROR_NOTDIR ||
                          failure->code == G_SPAWN_ERROR_CHDIR);
    return Fail(failure, missing ? StartResult::kNotFound : StartResult::kFailed, error);
}

} // namespace SessionBus
