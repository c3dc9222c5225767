#include "files/remote/NetworkSharing.h"

#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBSession.h"
#include "platkit/XRegistry.h"

namespace {
constexpr const char16_t* kSharingSection = u"OVNetSharing";
} // namespace

bool IsNetworkSharingEnabled() {
    static const bool enabled = [] {
        int32_t value = 0;
        XGetAppRegistry().Read(kSharingSection, u"Enabled", value, 0);
        return value != 0;
    }();
    return enabled;
}

bool GetSharingHost(Quarn::HostAddress& host) {
    Quarn::unistring text;
    if (!XGetAppRegistry().Read(kSharingSection, u"Host", text)) return false;
    return host.SetText(text.ToUTF8());
}

Quarn::DBError ShareOnHost(Quarn::DBFileUser& fileUser, Quarn::UniversalPath& hostedPath) {
    Quarn::HostAddress host;
    Quarn::DBFile* file = fileUser.GetMainFile();
    if (!IsNetworkSharingEnabled() || !GetSharingHost(host) || !file || !fileUser.IsLocal())
        return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    const std::string name = fileUser.GetBaseName().ToUTF8();
    if (!Quarn::IsAcceptableHostedName(name)) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    Quarn::DBSession& session = fileUser.GetSession();
    Quarn::DBError error =
        file->HostInto(host, name, session.GetHostLogon(host), session.GetHostClientName());
    if (!error.IsError()) hostedPath = Quarn::MakeHostedPath(host, name);
    // The host's refusal names the file it already has.
    if (error.GetError() == Quarn::DBError::kFileExists && !error.HasFileName())
        error.AttachFileName(fileUser.GetBaseName());
    return error;
}
