/*
 * Turns a message's fields into one of two forms: the full MIME text for a mail carrier, or a
 * mailto: address for the desktop's mail program. Compose runs Check first and gives an empty
 * string on any problem, then encodes the subject, body and attachment so that nothing in them can
 * end a header or a part early. MailtoAddress makes only the header checks and percent-encodes
 * instead. The functions share no state; all of them work on their arguments, and only the
 * attachment is read from disk.
 */
#include "mailkit/MailMessage.h"

#include <fstream>
#include <iterator>

namespace Mail {

namespace {

// Strips blanks and tabs only; a text of nothing else gives an empty string, which SplitAddresses
// uses to drop empty entries.
std::string Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

bool IsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

/// The text with every line end made CR LF.
std::string CRLF(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += "\r\n";
            // The LF of a CR LF pair is skipped, or the pair would become two line ends. Text that
            // already has CR LF throughout comes out unchanged.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

/// Quoted-printable (RFC 2045) of text whose lines end in CR LF.
std::string QuotedPrintable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    size_t lineLength = 0;
    const auto put = [&](const std::string& piece) {
        // The limit is 75 because the "=" of a soft break takes the 76th column, the longest line
        // quoted-printable allows. An escape arrives as one piece, so it is never cut: at length
        // 73, "=C3" would reach 76 and goes to the next line whole.
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            lineLength = 0;
            ++i;
            continue;
        }
        // A blank or tab right before a line end, or at the end of the text, is escaped, since
        // carriers may strip trailing white space: "hi " becomes "hi=20".
        const bool endOfLine = i + 1 == text.size() || text[i + 1] == '\r';
        const bool plain = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !endOfLine);
        // A line of a single dot stays apart from the carrier's end of data.
        const bool dotLine = c == '.' && lineLength == 0;
        if (plain && !dotLine)
            put(std::string(1, char(c)));
        else
            put(std::string{'=', kHex[c >> 4], kHex[c & 15]});
    }
    return out;
}

/// An encoded word (RFC 2047) for a non-ASCII header text, in pieces short
/// enough for folded lines.
std::string EncodedHeader(const std::string& text) {
    if (IsAscii(text)) return text;
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        // 45 bytes make 60 Base64 digits, and with the 12 characters of "=?UTF-8?B?" and "?=" the
        // word is 72 long, under the 75 that RFC 2047 allows.
        size_t end = std::min(text.size(), at + 45);
        // Never split a UTF-8 character.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        // The words are folded onto lines starting with a blank; a reader drops the white space
        // between adjacent encoded words, so the pieces join without a gap.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(std::string_view(text).substr(at, end - at)) + "?=";
        at = end;
    }
    return out;
}

std::string Join(const std::vector<std::string>& addresses) {
    std::string out;
    for (const std::string& address : addresses) out += (out.empty() ? "" : ", ") + address;
    return out;
}

std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

// Each three bytes become a 24-bit number read out as four 6-bit digits. The casts to uint8_t
// matter: a negative char would otherwise spread its sign bits over the digits before it.
std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += {kDigits[n >> 18], kDigits[n >> 12 & 63], kDigits[n >> 6 & 63], kDigits[n & 63]};
    }
    // One byte left over gives two digits and "==", two give three digits and "=": "M" becomes
    // "TQ==" and "Ma" becomes "TWE=".
    if (i + 1 == bytes.size()) {
        const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        out += {kDigits[n >> 18], kDigits[n >> 12 & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += {kDigits[n >> 18], kDigits[n >> 12 & 63], kDigits[n >> 6 & 63], '='};
    }
    return out;
}

std::vector<std::string> SplitAddresses(std::string_view text) {
    std::vector<std::string> addresses;
    size_t start = 0;
    // The loop runs one step past the last character so that the final address, which no separator
    // follows, is taken too. "a@x; b@y,,c@z" gives three addresses.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ';' && text[i] != ',' && text[i] != '\r' && text[i] != '\n') continue;
        std::string address = Trim(text.substr(start, i - start));
        if (!address.empty()) addresses.push_back(std::move(address));
        start = i + 1;
    }
    return addresses;
}

// Refuses every control character, tab included. A CR or LF let through would end the header line
// and let the rest of the value pass as a header of its own.
bool IsHeaderSafe(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// Accepts only a bare address with exactly one "@" and something on both sides: "a@b" passes;
// "@b", "a@" and "a@b@c" do not. Commas, brackets and quotes are refused because Join puts
// addresses into a header unescaped.
bool IsPlainAddress(std::string_view address) {
    if (address.empty() || !IsHeaderSafe(address)) return false;
    for (char c : address)
        if (c == ' ' || c == '\t' || c == '<' || c == '>' || c == '"' || c == ',' || c == ';' || c == '(' ||
            c == ')' || c == '\\')
            return false;
    const size_t at = address.find('@');
    return at != std::string_view::npos && at > 0 && at + 1 < address.size() &&
           address.find('@', at + 1) == std::string_view::npos;
}

Problem Check(const Message& message) {
    if (!IsHeaderSafe(message.subject) || !IsHeaderSafe(message.from)) return Problem::kHeaderBreak;
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const std::string& address : *list) {
            // Asked before IsPlainAddress, which refuses control characters as well, so that a
            // line break is reported as kHeaderBreak and not as a bad address.
            if (!IsHeaderSafe(address)) return Problem::kHeaderBreak;
            if (!IsPlainAddress(address)) return Problem::kBadAddress;
        }
    if (!message.from.empty() && !IsPlainAddress(message.from)) return Problem::kBadAddress;
    // A Bcc recipient alone is enough. An empty sender is no problem either; Compose then leaves
    // out the From line.
    if (message.to.empty() && message.cc.empty() && message.bcc.empty()) return Problem::kNoRecipient;
    if (!message.attachmentPath.empty()) {
        std::string bytes;
        // Only the file name is checked for control characters, since the folder part never
        // reaches a header. The file is read whole just to learn whether it can be.
        if (!IsHeaderSafe(FileName(message.attachmentPath)) || !ReadFile(message.attachmentPath, bytes))
            return Problem::kAttachmentUnreadable;
    }
    return Problem::kNone;
}

// The date and boundary are written as given, so the caller must pass a boundary that begins no
// line of the encoded body. No header names the Bcc recipients; whoever sends the text has to take
// them from the message.
std::string Compose(const Message& message, const std::string& date, const std::string& boundary) {
    if (Check(message) != Problem::kNone) return {};
    std::string out;
    out += "Date: " + date + "\r\n";
    if (!message.from.empty()) out += "From: " + message.from + "\r\n";
    if (!message.to.empty()) out += "To: " + Join(message.to) + "\r\n";
    if (!message.cc.empty()) out += "Cc: " + Join(message.cc) + "\r\n";
    out += "Subject: " + EncodedHeader(message.subject) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    // This block serves as the whole content or as the first part. Its closing CR LF also puts the
    // boundary that follows on a line of its own.
    const std::string text = "Content-Type: text/plain; charset=UTF-8\r\n"
                             "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
                             QuotedPrintable(CRLF(message.body)) + "\r\n";
    if (message.attachmentPath.empty()) return out + text;
    std::string bytes;
    ReadFile(message.attachmentPath, bytes);
    const std::string name = FileName(message.attachmentPath);
    // The name goes quoted: a quote or backslash in it is escaped.
    std::string quoted;
    for (char c : name) quoted += (c == '"' || c == '\\') ? std::string{'\\', c} : std::string(1, c);
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + text;
    out += "--" + boundary + "\r\n";
    out += "Content-Type: application/octet-stream\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + EncodedHeader(quoted) + "\"\r\n\r\n";
    const std::string encoded = Base64(bytes);
    // Lines of 76 digits carry 57 bytes each, the longest that MIME allows for Base64. An empty
    // file adds no line and leaves an empty part.
    for (size_t at = 0; at < encoded.size(); at += 76) out += encoded.substr(at, 76) + "\r\n";
    out += "--" + boundary + "--\r\n";
    return out;
}

// Does not call Check: a message without recipients is allowed and gives an address starting
// "mailto:?" or just "mailto:". The sender and attachment are not carried over. An empty result
// means a control character in the subject or an address, and OpenWithDesktop refuses an empty
// address.
std::string MailtoAddress(const Message& message) {
    if (!IsHeaderSafe(message.subject)) return {};
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const std::string& address : *list)
            if (!IsHeaderSafe(address)) return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto encode = [](std::string_view text) {
        std::string out;
        for (unsigned char c : text) {
            // Everything else is escaped byte by byte, so a comma inside an address becomes %2C
            // and cannot be taken for the separator, nor an "&" in the subject for the next field.
            const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                    c == '-' || c == '.' || c == '_' || c == '~' || c == '@';
            if (unreserved)
                out += char(c);
            else
                out += {'%', kHex[c >> 4], kHex[c & 15]};
        }
        return out;
    };
    const auto list = [&](const std::vector<std::string>& addresses) {
        std::string out;
        for (const std::string& address : addresses) out += (out.empty() ? "" : ",") + encode(address);
        return out;
    };
    std::string address = "mailto:" + list(message.to);
    std::vector<std::string> fields;
    if (!message.cc.empty()) fields.push_back("cc=" + list(message.cc));
    if (!message.bcc.empty()) fields.push_back("bcc=" + list(message.bcc));
    if (!message.subject.empty()) fields.push_back("subject=" + encode(message.subject));
    if (!message.body.empty()) fields.push_back("body=" + encode(CRLF(message.body)));
    for (size_t i = 0; i < fields.size(); ++i) address += (i == 0 ? "?" : "&") + fields[i];
    return address;
}

} // namespace Mail
