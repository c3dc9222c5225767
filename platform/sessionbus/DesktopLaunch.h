#pragma once

#include "basekit/unistring.h"

#include <string>

namespace SessionBus {

/// Hands the address to the desktop's default handler for its scheme (a web
/// browser, the mail program, the file manager), through GLib; no shell reads
/// it. False, with GLib's message in `error`, when nothing takes it. Callers
/// decide which schemes may go.
bool LaunchDefaultForURI(const std::string& uri, std::string* error = nullptr);

/// Whether an address taken from a record may be handed on: an http, https,
/// mailto or file address without blanks or control characters.
bool IsOpenableURL(const Quarn::unistring& url);
/// Opens an address the user chose from a record: only one IsOpenableURL
/// accepts, handed to the desktop's default handler (never a shell). False for
/// any other address or when nothing handles it.
bool OpenURLSafely(const Quarn::unistring& url);

} // namespace SessionBus
