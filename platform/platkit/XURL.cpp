/*
 * Picks web-style addresses out of running text and decides which of them may be handed to the
 * system. Both the finder and the parser rest on one scheme test, so text without a usable scheme
 * gives an empty protocol, and that in turn makes every later question about the address come out
 * false. Sending asks the permission test first and reaches the shell only after it.
 */
#include "platkit/XURL.h"

#include "win/WinShellExecute.h"

#include <algorithm>

using Quarn::unistring;

namespace {

constexpr int32_t kRefused = 3;
// ShellExecuteW reports success as a value above 32; lower values are error codes.
constexpr intptr_t kShellSucceeded = 32;
constexpr int kShowNormal = 1;

bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsSchemeCharacter(char16_t c) {
    return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0' || c == u'\u2028' ||
           c == u'\u2029' || c == u'<' || c == u'>' || c == u'"';
}
unistring Lower(unistring text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return text;
}

/// The scheme of a word ("http" of "http://..."); empty when the word has none.
unistring SchemeOf(const unistring& word) {
    const size_t colon = word.find(u':');
    // A colon at index 1 is refused, so the drive in "C:\x" is not taken for a scheme; "http:"
    // with nothing after it is refused too.
    if (colon == unistring::npos || colon < 2 || colon + 1 >= word.size() || !IsLetter(word[0])) return {};
    for (size_t i = 0; i < colon; ++i)
        if (!IsSchemeCharacter(word[i])) return {};
    return Lower(word.substr(0, colon));
}

} // namespace

bool XFindURL(const unistring& text, unistring& url) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        size_t end = i;
        while (end < text.size() && !IsSpace(text[end]))
            ++end;
        unistring word = text.substr(i, end - i);
        while (!word.empty() && unistring(u".,;:!?)]}'").find(word.back()) != unistring::npos)
            word.pop_back();
        if (!SchemeOf(word).empty()) {
            url = word;
            return true;
        }
        if (word.size() > 4 && Lower(word.substr(0, 4)) == u"www.") {
            url = u"http://" + word;
            return true;
        }
        i = end;
    }
    return false;
}

XURLParser::XURLParser(const unistring& url) : mURL(url), mProtocol(SchemeOf(url)) {}

bool XURLParser::IsOwnProtocol() const {
    return mProtocol == Lower(unistring(s_OVProtocol));
}

bool XURLParser::NamesScript() const {
    if (!IsOwnProtocol()) return false;
    const size_t query = mURL.find(u'?');
    if (query == unistring::npos) return false;
    for (const unistring& item : unistring(mURL.substr(query + 1)).GetTokens(u'&')) {
        // "script=" without a value does not count, nor does a bare "script".
        const size_t equals = item.find(u'=');
        if (equals != unistring::npos && Lower(item.substr(0, equals)) == u"script" &&
            equals + 1 < item.size())
            return true;
    }
    return false;
}

bool XURLParser::MaySend() const {
    if (mProtocol != u"http" && mProtocol != u"https" && mProtocol != u"mailto") return false;
    // A web address names a host after "//"; one that names a share or a path
    // of this machine instead ("http:\\server", "http:///path") is not one.
    if (mProtocol == u"mailto") return true;
    const unistring rest = mURL.substr(mProtocol.size() + 1);
    return rest.size() > 2 && rest.substr(0, 2) == u"//" && rest[2] != u'/' && rest[2] != u'\\';
}

int32_t XURLParser::SendURL() const {
    if (!MaySend()) return kRefused;
    const intptr_t result = ShellExecuteW(nullptr, u"open", mURL.c_str(), nullptr, nullptr, kShowNormal);
    return result > kShellSucceeded ? 0 : int32_t(result);
}
