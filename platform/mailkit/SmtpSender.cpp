/*
 * Sends one mail through libcurl and turns the outcome into a SendResult. SendBySmtp first refuses
 * a bad message, a bad server or a password that would travel in clear, all before a handle
 * exists. It then puts the composed text in an Upload, which ReadUpload feeds to libcurl piece by
 * piece during curl_easy_perform, while the recipients travel apart from it in a CurlList. libcurl
 * holds only pointers to both, so they must stay alive until the transfer ends.
 */
#include "mailkit/SmtpSender.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>

namespace Mail {

namespace {

// `at` counts the bytes already handed over and stays within data.size(), so the subtraction in
// ReadUpload cannot wrap.
struct Upload {
    std::string data;
    size_t at{0};
};

// Returns 0 once all is read, which libcurl takes as the end of the mail. With 100000 bytes and
// room for 65536, the calls return 65536, 34464 and 0.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const size_t n = std::min(size * count, upload->data.size() - upload->at);
    std::memcpy(buffer, upload->data.data() + upload->at, n);
    upload->at += n;
    return n;
}

// Formats UTC, which is what makes the fixed "+0000" offset true.
std::string DateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

// Neither quoted-printable nor base64 output can contain "=_", so the parts cannot hold this
// boundary by chance. Four numbers of at most ten digits keep it within 47 characters, under
// MIME's limit of 70.
std::string Boundary() {
    std::random_device device;
    std::string out = "=_part_";
    for (int i = 0; i < 4; ++i) out += std::to_string(device());
    return out;
}

/// The address of a mailbox for the envelope, in angle brackets.
std::string Envelope(const std::string& address) {
    return "<" + address + ">";
}

struct CurlList {
    curl_slist* list{nullptr};
    ~CurlList() { curl_slist_free_all(list); }
    void Add(const std::string& text) { list = curl_slist_append(list, text.c_str()); }
};

struct Easy {
    CURL* handle{curl_easy_init()};
    ~Easy() {
        if (handle) curl_easy_cleanup(handle);
    }
};

/// Wipes a copy of the password that was handed to the library.
void Wipe(std::string& secret) {
    // Writes through volatile are not optimised away, though the string is cleared right after.
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i) p[i] = 0;
    secret.clear();
}

} // namespace

bool IsLocalHost(const std::string& host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

SendResult SendBySmtp(const SmtpServer& server, const Message& message) {
    SendResult result;
    if (const Problem problem = Check(message); problem != Problem::kNone) {
        result.error = SendError::kMessage;
        result.problem = problem;
        return result;
    }
    // The host is pasted into the URL below, where these characters would end or move the host
    // part: "a@b" would connect to b with a as the user name.
    if (server.host.empty() || !IsHeaderSafe(server.host) || server.host.find_first_of(" /@?#") != std::string::npos ||
        !IsHeaderSafe(server.account) || server.port <= 0 || server.port > 65535) {
        result.error = SendError::kNoServer;
        return result;
    }
    const bool login = !server.account.empty();
    // A password crosses the network only encrypted; to this computer it never leaves it.
    const bool encrypted = server.security != SmtpServer::Security::kNone;
    // Either encrypted mode makes TLS mandatory. Without one, a login stays plain and must pass
    // the local host test below, while a send without login takes STARTTLS if offered.
    const long useSSL = encrypted ? CURLUSESSL_ALL : login ? CURLUSESSL_NONE : CURLUSESSL_TRY;
    if (login && !encrypted && !IsLocalHost(server.host)) {
        result.error = SendError::kPasswordInClear;
        return result;
    }

    // Runs once, on the first send that gets this far; a failure is remembered and fails later
    // sends too.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Easy easy;
    if (!initialised || !easy.handle) {
        result.error = SendError::kUnreachable;
        return result;
    }
    CURL* curl = easy.handle;
    const bool tls = server.security == SmtpServer::Security::kTLS;
    const std::string url = std::string(tls ? "smtps://" : "smtp://") + server.host + ":" + std::to_string(server.port);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, tls ? "smtps" : "smtp");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, useSSL);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    std::string password = server.password;
    if (login) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, server.account.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }
    const std::string from = message.from.empty() ? std::string() : Envelope(message.from);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    CurlList recipients;
    // Bcc addresses belong in the envelope although the headers omit them; without this they would
    // receive nothing.
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const std::string& address : *list) recipients.Add(Envelope(address));
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.list);
    Upload upload{Compose(message, DateNow(), Boundary())};
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);

    const CURLcode code = curl_easy_perform(curl);
    // The library's copy goes with the handle; ours now.
    curl_easy_setopt(curl, CURLOPT_PASSWORD, "");
    Wipe(password);
    if (code == CURLE_OK) return result;
    // The error buffer may stay empty on a failure, so the general text for the code stands in.
    result.detail = errorText[0] ? errorText : curl_easy_strerror(code);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        result.error = SendError::kUnreachable;
        break;
    case CURLE_LOGIN_DENIED:
        result.error = SendError::kLoginRefused;
        break;
    case CURLE_USE_SSL_FAILED:
        result.error = SendError::kNoEncryption;
        break;
    default:
        result.error = SendError::kRefused;
        break;
    }
    return result;
}

} // namespace Mail
