/*
 * Puts given text or a file's content on the clipboard. A file is read whole, then tried as PNG,
 * JPEG and UTF-8 text in that order; the first match decides its form. The clipboard is cleared
 * only once the content is accepted, so a refused file leaves the old content in place.
 */
#include "app/ScriptClipboard.h"

#include "platkit/XScrap.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The clipboard takes no file larger than this.
constexpr std::streamoff kMaxClipboardFileBytes = std::streamoff(64) << 20;

// Decodes and encodes again: bytes that come back changed were not valid UTF-8. Empty content and
// zero bytes are refused too.
bool IsUTF8Text(const std::vector<uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    return !bytes.empty() && std::memchr(bytes.data(), 0, bytes.size()) == nullptr &&
           Quarn::unistring::FromUTF8(text).ToUTF8() == text;
}

} // namespace

bool FillClipboardAsAnotherProgram(const Quarn::unistring& text, const std::string& path, std::string& error) {
    if (path.empty()) {
        XScrap::ClearScrap();
        XScrap::PutText(text);
        return true;
    }
    // Opened at its end so that tellg gives the size; reading therefore needs the seek back to 0.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    const std::streamoff size = file.tellg();
    if (size < 0 || size > kMaxClipboardFileBytes) {
        error = path + " is too large for the clipboard";
        return false;
    }
    file.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot read " + path;
        return false;
    }
    static constexpr uint8_t kPNGSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 8 signature bytes alone are no picture: such a file ends in the error, as 0x89 cannot
    // begin UTF-8 text.
    if (bytes.size() > sizeof kPNGSignature && std::memcmp(bytes.data(), kPNGSignature, sizeof kPNGSignature) == 0) {
        XScrap::ClearScrap();
        XScrap::PutScrap(Quarn::QuadChar::kType_PNG, std::move(bytes));
        return true;
    }
    static constexpr uint8_t kJPEGStart[] = {0xFF, 0xD8, 0xFF};
    if (bytes.size() > sizeof kJPEGStart && std::memcmp(bytes.data(), kJPEGStart, sizeof kJPEGStart) == 0) {
        XScrap::ClearScrap();
        XScrap::PutScrap(Quarn::QuadChar::kType_JPEG, std::move(bytes));
        return true;
    }
    if (IsUTF8Text(bytes)) {
        XScrap::ClearScrap();
        XScrap::PutText(Quarn::unistring::FromUTF8(std::string(bytes.begin(), bytes.end())));
        return true;
    }
    error = path + " holds neither a PNG or JPEG picture nor UTF-8 text";
    return false;
}
