/*
 * Reads an http or https address into memory with libcurl, within limits of time and size.
 * FetchURL checks the address with IsWebAddress, then runs one blocking transfer in which libcurl
 * passes each chunk to Write. Write appends to the result's body through a Sink, whose tooLarge
 * flag lets FetchURL tell an oversized body from other write failures. Any failure leaves the body
 * empty.
 */
#include "netkit/UrlFetch.h"

#include <curl/curl.h>

#include <memory>

namespace Net {

namespace {

struct Sink {
    std::string* body;
    size_t maxBytes;
    bool tooLarge{false};
};

// Returning fewer bytes than were offered makes libcurl stop with CURLE_WRITE_ERROR. A body of
// exactly maxBytes still passes: with a limit of 10 and 8 held, 2 more fit and 3 do not.
size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->maxBytes) {
        sink->tooLarge = true;
        return 0; // ends the transfer
    }
    sink->body->append(data, bytes);
    return bytes;
}

// Only `text` is folded, so `prefix` must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

} // namespace

bool IsWebAddress(const std::string& url) {
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return (StartsWithNoCase(url, "http://") && url.size() > 7) || (StartsWithNoCase(url, "https://") && url.size() > 8);
}

FetchResult FetchURL(const std::string& url, const FetchLimits& limits) {
    FetchResult result;
    if (!IsWebAddress(url)) {
        result.error = FetchError::kBadAddress;
        return result;
    }
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    // If either initialisation fails the pointer is null, and unique_ptr then skips the cleanup
    // call.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(initialised ? curl_easy_init() : nullptr,
                                                             &curl_easy_cleanup);
    if (!curl) {
        result.error = FetchError::kFailed;
        return result;
    }
    Sink sink{&result.body, limits.maxBytes};
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Neither the address nor a redirect may lead to any other protocol (file:, ftp:, ...).
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    // A sixth redirect ends the transfer with an error that falls to kFailed below.
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, long(limits.timeoutSeconds));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Stops early when the server announces a larger size; Write enforces the limit when no size
    // is known beforehand.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    const CURLcode code = curl_easy_perform(handle);
    // Read before the error checks, so a failed result can still carry the status and type. The
    // type's text belongs to the handle and is copied into the result before the handle is freed.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
    if (char* type = nullptr; curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        result.contentType = type;
    if (code != CURLE_OK) {
        result.detail = errorText[0] ? errorText : curl_easy_strerror(code);
        // Chunks may have arrived before the failure; a partial body is not handed out.
        result.body.clear();
        switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: result.error = FetchError::kBadAddress; break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: result.error = FetchError::kUnreachable; break;
        case CURLE_OPERATION_TIMEDOUT: result.error = FetchError::kTimedOut; break;
        case CURLE_FILESIZE_EXCEEDED: result.error = FetchError::kTooLarge; break;
        case CURLE_WRITE_ERROR: result.error = sink.tooLarge ? FetchError::kTooLarge : FetchError::kFailed; break;
        default: result.error = FetchError::kFailed; break;
        }
        return result;
    }
    // To libcurl an answer such as 404 is a completed transfer, so the status needs its own test.
    // The error page is dropped and detail becomes "HTTP 404".
    if (result.status >= 400) {
        result.error = FetchError::kHttpStatus;
        result.detail = "HTTP " + std::to_string(result.status);
        result.body.clear();
    }
    return result;
}

} // namespace Net
