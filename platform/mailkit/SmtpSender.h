#pragma once

// Sending a message straight to an SMTP server (libcurl). A password is only
// ever sent over an encrypted connection (STARTTLS, or TLS from the start),
// except to this computer itself; it is never printed or logged.

#include "mailkit/MailMessage.h"

#include <cstdint>
#include <string>

namespace Mail {

struct SmtpServer {
    enum class Security : int32_t {
        /// STARTTLS when the server offers it, else plain; no password goes
        /// this way but to this computer.
        kNone = 0,
        /// STARTTLS required before anything else is sent.
        kStartTLS = 1,
        /// TLS from the first byte (smtps, usually port 465).
        kTLS = 2,
    };
    std::string host;
    int32_t port{25};
    Security security{Security::kStartTLS};
    /// No account: no login.
    std::string account;
    /// Wiped by the caller after use; never written anywhere.
    std::string password;
};

enum class SendError : int32_t {
    kNone = 0,
    kMessage,          // the message's own problem (see `problem`)
    kNoServer,         // no host, or a host or account holding a control character
    kPasswordInClear,  // a password would go unencrypted to another computer
    kUnreachable,      // no connection to the server
    kLoginRefused,     // the server refused the account and password
    kNoEncryption,     // the server offers no STARTTLS where it was required
    kRefused,          // the server refused the message or a recipient
};

struct SendResult {
    SendError error{SendError::kNone};
    Problem problem{Problem::kNone};
    /// The server's or the library's words for a failure; never a password.
    std::string detail;
};

/// Whether the host is this computer ("localhost" or a loopback address).
bool IsLocalHost(const std::string& host);

/// Sends the message; nothing is sent when the message, the server or the
/// security does not check.
SendResult SendBySmtp(const SmtpServer& server, const Message& message);

} // namespace Mail
