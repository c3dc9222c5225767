/*
 * Turns an address of the program's own protocol into an opened file and, if asked, a started
 * script. The constructor splits the text into account, password, host, port, object name and
 * query, and marks the request valid only when all of it parses. Execute then picks the path by
 * host: "$" looks among the open files, "~" in the documents folder, and a database host is
 * reached over the network. Once a window is open it finds the script by name and runs it with the
 * query's parameter and variables.
 */
#include "app/AppURLRequest.h"

#include "app/COVProApp.h"
#include "app/OVAppSession.h"
#include "basekit/Directory.h"
#include "basekit/UniversalPath.h"
#include "dbcore/KTKey.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XURL.h"

using Quarn::unistring;

namespace {

constexpr int32_t kNotOurScheme = 5;

bool IsAddressDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

bool EqualsIgnoringCase(const unistring& a, const char16_t* b) {
    return Quarn::FoldCase(a) == Quarn::FoldCase(unistring(b));
}

// The open file of that name (with or without its extension, in any case).
Quarn::OVFileUser* FindOpenFileByName(const unistring& name) {
    COVProApp* app = COVProApp::GetApp();
    OVAppSession* session = app ? app->GetSession() : nullptr;
    if (!session) return nullptr;
    const unistring wanted = Quarn::FoldCase(name);
    for (const auto& file : session->GetFileUserList().AtomicCopy()) {
        const Quarn::UniversalPath& path = file->GetPath();
        // "sales" matches Sales.ovp12 by its base name and "SALES.OVP12" by its full name; the
        // first match in the list wins.
        if (Quarn::FoldCase(path.GetName()) == wanted || Quarn::FoldCase(path.GetBaseName()) == wanted)
            return static_cast<Quarn::OVFileUser*>(file.get());
    }
    return nullptr;
}

} // namespace

// Decodes into bytes first and converts to text at the end, because one character may be spread
// over several escapes: %C3%A9 is a single é. Returns nothing if any part is malformed, so callers
// never see half-decoded text.
std::optional<unistring> DecodePercentEscapes(const unistring& text) {
    std::string bytes;
    const std::string utf8 = text.ToUTF8();
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.push_back(utf8[i]);
            continue;
        }
        // Two digits must follow the percent sign: "%41" gives 4 * 16 + 1 = 65, the letter A,
        // while "%4" at the end is refused.
        if (i + 2 >= utf8.size()) return std::nullopt;
        const int high = HexValue(char16_t(static_cast<unsigned char>(utf8[i + 1])));
        const int low = HexValue(char16_t(static_cast<unsigned char>(utf8[i + 2])));
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // An escaped zero byte (%00) is refused, so the decoded text has no embedded terminator.
    if (bytes.find('\0') != std::string::npos) return std::nullopt;
    const unistring decoded = unistring::FromUTF8(bytes);
    // Text that is not UTF-8 does not come back as the same bytes.
    if (decoded.ToUTF8() != bytes) return std::nullopt;
    return decoded;
}

bool ParseAppURLQuery(const unistring& address, unistring& scriptName, unistring& parameter,
                      std::map<unistring, unistring>& variables) {
    scriptName.clear();
    variables.clear();
    const size_t question = address.find(u'?');
    if (question == unistring::npos) return true;
    for (const unistring& item : unistring(address.substr(question + 1)).GetTokens(u'&')) {
        const size_t equals = item.find(u'=');
        // An item needs exactly one equals sign, so a value containing one must write it as %3D.
        // Unfit items, here or with a bad escape below, are skipped without failing the rest.
        if (equals == unistring::npos || item.find(u'=', equals + 1) != unistring::npos) continue;
        const std::optional<unistring> name = DecodePercentEscapes(unistring(item.substr(0, equals)));
        const std::optional<unistring> value = DecodePercentEscapes(unistring(item.substr(equals + 1)));
        if (!name || !value) continue;
        // Names are compared after decoding. Script and param ignore case, and a repeated name
        // keeps its last value. A name with one leading $ becomes a variable, stored with the $;
        // names starting with $$ are ignored.
        if (EqualsIgnoringCase(*name, u"script"))
            scriptName = *value;
        else if (EqualsIgnoringCase(*name, u"param"))
            parameter = *value;
        else if (name->size() >= 2 && (*name)[0] == u'$' && (*name)[1] != u'$')
            variables[*name] = *value;
    }
    return true;
}

AppURLRequest::AppURLRequest(const unistring& address) {
    if (address.size() > kMaxAddressLength) return;
    const size_t colon = address.find(u"://");
    if (colon == unistring::npos || colon < 2) return;
    const XURLParser scheme(address);
    if (!scheme.IsValid()) return;
    mProtocol = scheme.GetProtocol();
    const size_t authorityStart = colon + 3;
    // The authority ends at the first slash or question mark, so a later @ or colon in the file
    // name or query is not taken for part of the host.
    size_t authorityEnd = address.find_first_of(u"/?", authorityStart);
    if (authorityEnd == unistring::npos) authorityEnd = address.size();
    unistring authority(address.substr(authorityStart, authorityEnd - authorityStart));
    // Splits at the last @ and then at the first colon, so "ann:a:b@c@host" gives the account ann,
    // the password a:b@c and the host "host".
    if (const size_t at = authority.rfind(u'@'); at != unistring::npos) {
        const unistring credentials(authority.substr(0, at));
        authority = unistring(authority.substr(at + 1));
        const size_t split = credentials.find(u':');
        const std::optional<unistring> account = DecodePercentEscapes(unistring(credentials.substr(0, split)));
        const std::optional<unistring> password =
            split == unistring::npos ? unistring() : DecodePercentEscapes(unistring(credentials.substr(split + 1)));
        if (!account || !password) return;
        mAccount = *account;
        mPassword = *password;
    }
    // A bracketed host keeps its brackets, as its own colons must not be read as a port separator:
    // "[::1]:5003" gives host "[::1]" and port "5003". Only a colon may follow the closing
    // bracket.
    if (!authority.empty() && authority[0] == u'[') {
        const size_t close = authority.find(u']');
        if (close == unistring::npos) return;
        mHost = unistring(authority.substr(0, close + 1));
        const unistring rest(authority.substr(close + 1));
        if (!rest.empty()) {
            if (rest[0] != u':') return;
            mPort = unistring(rest.substr(1));
        }
    } else if (const size_t portColon = authority.rfind(u':');
               portColon != unistring::npos && authority.find(u':') == portColon) {
        // Reached only with exactly one colon in the authority; a bare host with several colons is
        // taken whole, without a port.
        mHost = unistring(authority.substr(0, portColon));
        mPort = unistring(authority.substr(portColon + 1));
    } else {
        mHost = authority;
    }
    // An empty port passes, and its range is not checked here.
    for (char16_t c : mPort)
        if (!IsAddressDigit(c)) return;
    // The slash is dropped but a question mark is kept, so "?script=x" straight after the host
    // yields an empty file name later instead of a file called "script=x".
    if (authorityEnd < address.size() && address[authorityEnd] == u'/')
        mObjectName = unistring(address.substr(authorityEnd + 1));
    else if (authorityEnd < address.size())
        mObjectName = unistring(address.substr(authorityEnd));
    // Must precede the two steps below, because IsAppProtocolURL answers false for a request not
    // yet valid.
    mValid = true;
    // An address of ours without a host is given the host "*".
    if (IsAppProtocolURL(*this) && mHost.empty()) mHost = u"*";
    if (IsAppProtocolURL(*this)) ParseAppURLQuery(address, mScriptName, mScriptParameter, mVariables);
}

bool IsAppProtocolURL(const AppURLRequest& request) {
    return request.IsValid() && EqualsIgnoringCase(request.GetProtocol(), XURLParser::s_OVProtocol);
}

unistring AppURLRequest::GetNetAddress() const {
    unistring address = mHost;
    if (mPort.empty()) return address;
    if (address.find(u':') != unistring::npos && address.find(u'[') == unistring::npos)
        address = u"[" + address + u"]";
    return address + u":" + mPort;
}

std::optional<unistring> AppURLRequest::GetFileName() const {
    unistring name(mObjectName.substr(0, mObjectName.find(u'?')));
    // Plus signs become spaces before the escapes are decoded, so an escaped plus survives:
    // "Q1+Plan%2B" gives "Q1 Plan+". The checks come after decoding so that a slash written as %2F
    // is caught too.
    for (char16_t& c : name)
        if (c == u'+') c = u' ';
    std::optional<unistring> decoded = DecodePercentEscapes(name);
    // One file, by its name alone: never a folder, a path or a way out of one.
    if (!decoded || decoded->empty() || *decoded == u"." || *decoded == u".." ||
        decoded->find_first_of(u"/\\") != unistring::npos)
        return std::nullopt;
    return decoded;
}

Quarn::DBError AppURLRequest::Execute() {
    if (!IsAppProtocolURL(*this)) return Quarn::DBError(kNotOurScheme);
    COVProApp* app = COVProApp::GetApp();
    const std::optional<unistring> fileName = GetFileName();
    // A name that fails the checks is shown as it was written in the address, so the error still
    // names something.
    const unistring shownName = fileName ? *fileName : unistring(mObjectName.substr(0, mObjectName.find(u'?')));
    Quarn::DBError error;
    if (!app || !fileName) {
        error = Quarn::DBError(Quarn::DBError::kFileNotFound);
        error.AttachFileName(shownName);
        return error;
    }

    Quarn::UniversalPath path;
    if (mHost == u"$") {
        if (Quarn::OVFileUser* open = FindOpenFileByName(*fileName)) path = open->GetPath();
    } else if (mHost == u"~") {
        path = Quarn::Directory::GetDirectory(Quarn::Directory::kDocuments).Append(*fileName);
    }
    // Any other host is a database host: the file is reached as a hosted file.
    if (path.IsEmpty() && !path.SetUserEntryFormat(u"ovnet:/" + GetNetAddress() + u"/" + *fileName)) {
        error = Quarn::DBError(Quarn::DBError::kFileNotFound);
        error.AttachFileName(*fileName);
        return error;
    }

    Quarn::OVWindowModel* window = app->OpenDatabaseFile(path, error, mAccount, mPassword, false, false, false);
    // A file name already attached while opening is kept.
    if (error.IsError() && !error.HasFileName()) error.AttachFileName(*fileName);
    // Without a window there is nothing to run a script in. With no script asked for, the result
    // of opening is the final answer.
    if (!window || mScriptName.empty()) return error;

    Quarn::OVFileUser& file = window->GetFileUser();
    Quarn::KTSerialKey<9> scriptKey;
    // The file stays open when the script is missing; only the error tells of it.
    if (!file.GetScriptCatalog().GetKeyByName(mScriptName, scriptKey))
        return Quarn::DBError(Quarn::ScriptRuntimeBase::kScriptMissing);
    Quarn::ScriptRuntimeBase* runtime = app->GetSession() ? app->GetSession()->GetScriptRuntime() : nullptr;
    if (!runtime) return Quarn::DBError(Quarn::ScriptRuntimeBase::kScriptMissing);
    Quarn::DBData parameter;
    // With no parameter in the address the script gets an untouched, empty value.
    if (!mScriptParameter.empty()) (void)parameter.SetAsText(mScriptParameter);
    std::map<unistring, Quarn::DBData> locals;
    for (const auto& [name, value] : mVariables)
        (void)locals[name].SetAsText(value);
    return runtime->CallScript(window, file, scriptKey, parameter, locals);
}
