#pragma once

// One message as it goes out: its addresses, subject, text and attachment,
// checked and written as an Internet message (RFC 5322, MIME when it carries
// a file).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Mail {

struct Message {
    std::string from;
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::vector<std::string> bcc;
    std::string subject; // UTF-8
    std::string body;    // UTF-8; line ends as given (CR, LF or CR LF)
    /// A file sent with the message; empty for none.
    std::string attachmentPath;
};

enum class Problem : int32_t {
    kNone = 0,
    /// A header text holds a line break or another control character: it
    /// would start a header of its own, so the message is refused.
    kHeaderBreak,
    /// An address that is no plain mailbox (empty, blanks, no "@", brackets).
    kBadAddress,
    kNoRecipient,
    kAttachmentUnreadable,
};

/// The addresses of a recipient text: split at ";", "," and line breaks,
/// blanks around each trimmed, empty entries dropped.
std::vector<std::string> SplitAddresses(std::string_view text);
/// Whether the text may stand in a header: no CR, LF or other control character.
bool IsHeaderSafe(std::string_view text);
/// A plain mailbox "local@domain": printable, no blanks, angle brackets,
/// quotes, commas or semicolons, one "@" with text on both sides.
bool IsPlainAddress(std::string_view address);
/// The first problem of the message, kNone when it may go.
Problem Check(const Message& message);

/// The whole message, CR LF line ends, dot lines left to the carrier. The
/// subject is encoded (RFC 2047) when it is not plain ASCII; the text goes as
/// UTF-8 quoted-printable; an attachment as base64 in a second part.
/// `date` is the Date header's value and `boundary` the MIME boundary.
/// Bcc recipients never show in the headers. Check first: a message with a
/// problem is written as empty.
std::string Compose(const Message& message, const std::string& date, const std::string& boundary);

/// The mailto: address of a message for the desktop's mail program: every
/// part percent-encoded (RFC 6068), so nothing of it is read as anything but
/// text. Empty when a header holds a line break.
std::string MailtoAddress(const Message& message);

std::string Base64(std::string_view bytes);

} // namespace Mail
