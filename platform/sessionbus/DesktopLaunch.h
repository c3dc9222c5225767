#pragma once

#include <string>

namespace SessionBus {

/// Hands the address to the desktop's default handler for its scheme (a web
/// browser, the mail program, the file manager), through GLib; no shell reads
/// it. False, with GLib's message in `error`, when nothing takes it. Callers
/// decide which schemes may go.
bool LaunchDefaultForURI(const std::string& uri, std::string* error = nullptr);

} // namespace SessionBus
