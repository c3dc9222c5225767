/*
 * Collects credentials for a login, one try per call. Authenticate is a state machine: it puts a
 * set of credentials into the authentication info, stores the step to go on from and returns; a
 * call with kAuthContinue resumes at that step with the error of the last try. The steps lead from
 * single sign-on through the keychain to the login dialog, to which later failures return. The
 * stored step is one for the whole program, so the calls of two logins must not be mixed.
 * Reauthenticate and AskFullAccessAccount ask on their own and leave that step alone.
 */
#include "app/Authentication.h"

#include "ui/dialogs/LoginDialogs.h"
#include "app/OVAppSession.h"
#include "basekit/PasswordKeychain.h"
#include "basekit/SecureClear.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/ModalDialogs.h"
#include "ui/dialogs/ModalState.h"
#include "ui/dialogs/ReauthenticateModel.h"

#include <memory>

namespace {

LoginStep sLoginStep = LoginStep::kStart;
std::unique_ptr<WinAuth> sWinAuth;

/// The engine's kinds of login (DBSession::GetAuthType): only the plain one
/// may ask the user; the keychain kind goes to the keychain first.
constexpr int32_t kPlainLogin = 0;
constexpr int32_t kKeychainLogin = 16;
/// The engine's "the host wants more of the single sign-on negotiation".
constexpr int32_t kNegotiationGoesOn = 8400;
/// The engine's "the password has expired and must be changed".
constexpr int32_t kPasswordExpired = 211;

constexpr int kTextGroup = 329;
constexpr int kFullAccessTitle = 40;
constexpr int kFullAccessPrompt = 41;
constexpr int kFullAccessAttempts = 3;
constexpr int32_t kNotFullAccess = 714;

// The program counts as being in a modal state while the user is asked.
class ModalBusy {
public:
    // A count, not a flag, so that nested scopes keep the program modal until the outermost one
    // ends. A copy would count down a second time, hence the deleted copy operations.
    ModalBusy() { ++sModalBusyCount; }
    ~ModalBusy() { --sModalBusyCount; }
    ModalBusy(const ModalBusy&) = delete;
    ModalBusy& operator=(const ModalBusy&) = delete;
};

Quarn::unistring Cut(Quarn::unistring text) {
    if (text.size() > kMaxLoginTextLength) text.resize(kMaxLoginTextLength);
    return text;
}

Quarn::unistring FileText(int id, const Quarn::unistring& fileName) {
    Quarn::unistring text = Quarn::DBResource::GetResourceString(kTextGroup, id);
    Quarn::DBResource::SetParamText(text, fileName, 0);
    return text;
}

// The login dialog, prefilled from the credentials; OK puts what the user gave
// into them. Any other kind of login than the plain one cannot be asked here.
Quarn::DBError AskInLoginDialog(uint32_t flags, const Quarn::UniversalPath& path,
                                Quarn::DBAuthenticationInfo& info, Quarn::unistring& newPassword,
                                int32_t connectionType) {
    // The caller sees the same error as for a dialog the user cancelled.
    if (Quarn::DBSession::GetAuthType(flags) != kPlainLogin) return Quarn::DBError(Quarn::Error::kUserCancel);
    Quarn::unistring account = Cut(info.GetAccountName());
    // The password is cut in place: a copy passed around would stay behind unwiped.
    Quarn::unistring password = info.GetPassword();
    Quarn::SecureTruncate(password, kMaxLoginTextLength);
    const bool guestAllowed = !(flags & Quarn::DBSession::kAuthNoGuest);
    // Without kAuthAutoLogin, kStart goes past the keychain step, so the keychain is not offered
    // then either.
    const bool keychainOffered =
        !(flags & Quarn::DBSession::kAuthNoKeychain) && (flags & Quarn::DBSession::kAuthAutoLogin);
    CAskPasswordDlog dialog(path, account, password, newPassword, guestAllowed, keychainOffered,
                            connectionType);
    const bool confirmed = dialog.DoModal() == IDOK;
    // On Cancel the info keeps the credentials it came with.
    if (confirmed) info.SetToUserNamePassword(account, password);
    Quarn::SecureClear(password);
    return confirmed ? Quarn::DBError() : Quarn::DBError(Quarn::Error::kUserCancel);
}

} // namespace

// False makes Authenticate try the keychain within the same call; true would end the call with
// kSingleSignOnGoesOn stored.
bool WinAuth::BeginNegotiation(Quarn::DBAuthenticationInfo&, bool) {
    return false;
}

bool WinAuth::ContinueNegotiation(Quarn::DBAuthenticationInfo&) {
    return false;
}

LoginStep GetLoginStep() {
    return sLoginStep;
}

Quarn::DBError OVAppSession::Authenticate(const Quarn::DBError& previous, uint32_t flags,
                                          const Quarn::UniversalPath& path, Quarn::DBAuthenticationInfo& info,
                                          Quarn::unistring& newPassword, int32_t connectionType) {
    ModalBusy busy;
    if (!sWinAuth) sWinAuth = std::make_unique<WinAuth>();
    LoginStep step = (flags & kAuthContinue) ? sLoginStep : LoginStep::kStart;
    // Stores where the next continued call begins, which is not always the step just done. The
    // returns of the loop below all go through here, so that the stored step matches the result.
    const auto end = [](LoginStep stored, Quarn::DBError result) {
        sLoginStep = stored;
        return result;
    };
    // A step that has nothing to offer sets the next one and goes round again. This ends: the
    // steps only move forward, except from kAfterLogin back to kLoginDialog, which returns.
    for (;;) {
        switch (step) {
        case LoginStep::kStart:
            // A requested prompt goes straight to the dialog with the name already in the info.
            // For auto login of kind 16 with no keychain entry the path is kStart, kKeychain,
            // kSessionName, kLoginDialog; there 16 is not the plain kind, so the call returns
            // kUserCancel without showing a dialog.
            if (info.GetPromptForAuth())
                step = LoginStep::kLoginDialog;
            else if (OverrideDefaultAuthentication() || !(flags & kAuthAutoLogin))
                step = LoginStep::kSessionName;
            else
                step = GetAuthType(flags) == kKeychainLogin ? LoginStep::kKeychain : LoginStep::kSingleSignOn;
            break;
        case LoginStep::kSingleSignOn:
            if (sWinAuth->BeginNegotiation(info, false)) return end(LoginStep::kSingleSignOnGoesOn, {});
            step = LoginStep::kKeychain;
            break;
        case LoginStep::kSingleSignOnGoesOn:
            // Any other error than 8400 means that the negotiation is over, and the keychain is
            // next.
            if (previous == kNegotiationGoesOn && sWinAuth->ContinueNegotiation(info))
                return end(LoginStep::kSingleSignOnGoesOn, {});
            step = LoginStep::kKeychain;
            break;
        case LoginStep::kKeychain: {
            Quarn::unistring account;
            Quarn::unistring password;
            const bool found = Quarn::PasswordKeychain::LookupPassword(path, account, password);
            // A stored guest entry becomes the predefined guest login instead of a name with a
            // password.
            if (found && account == Quarn::DBUserAccount::sGuestAccountName)
                info.SetToPredefined(Quarn::DBAuthenticationInfo::kPredefinedGuest);
            else if (found)
                info.SetToUserNamePassword(account, password);
            Quarn::SecureClear(password);
            // Storing kKeychainFailed keeps a refused entry from being looked up and tried again:
            // the next continued call moves on to the session name.
            if (found) return end(LoginStep::kKeychainFailed, {});
            step = LoginStep::kSessionName;
            break;
        }
        case LoginStep::kKeychainFailed:
            step = LoginStep::kSessionName;
            break;
        case LoginStep::kSessionName:
            // Only prefills the dialog that follows; this name is not tried with an empty password
            // on its own.
            info.SetToUserNamePassword(GetSessionName(), {});
            step = LoginStep::kLoginDialog;
            break;
        case LoginStep::kLoginDialog:
            return end(LoginStep::kAfterLogin,
                       AskInLoginDialog(flags, path, info, newPassword, connectionType));
        case LoginStep::kAfterLogin: {
            // Coming back here means that the last try failed. Any error but an expired password
            // is reported, and the dialog opens again in this same call, prefilled from the info.
            if (previous != kPasswordExpired) {
                ReportError(previous);
                step = LoginStep::kLoginDialog;
                break;
            }
            Quarn::unistring oldPassword = info.GetPassword();
            Quarn::unistring changed;
            CChangePasswordDlog dialog(info.GetAccountName(), oldPassword, changed, true);
            const bool confirmed = dialog.DoModal() == IDOK;
            if (confirmed) {
                // Wiped before the assignment, which could otherwise leave the earlier text behind
                // in a released buffer.
                Quarn::SecureClear(newPassword);
                newPassword = changed;
                info.SetNewPassword(oldPassword);
            }
            Quarn::SecureClear(oldPassword);
            Quarn::SecureClear(changed);
            // A cancelled change tries the same credentials once more, and
            // their failure brings the login dialog back.
            return end(confirmed ? LoginStep::kAfterLogin : LoginStep::kLoginDialog, {});
        }
        }
    }
}

Quarn::DBError OVAppSession::Reauthenticate(const Quarn::DBError& previous, uint32_t,
                                            const Quarn::UniversalPath& path,
                                            Quarn::DBAuthenticationInfo& info) {
    // The earlier failure is shown before the question. On Cancel the info stays as it was.
    if (previous.IsError()) HandleError(previous);
    ReauthenticateModel model(path.GetName());
    // Run as every bridged dialog is, so that the program counts as modal meanwhile.
    CreateReauthenticateUI(&model)->DoModal();
    if (!model.IsConfirmed()) return Quarn::DBError(Quarn::Error::kUserCancel);
    info.SetToUserNamePassword(model.GetAccountName(), model.GetPassword());
    return {};
}

bool OVAppSession::AskFullAccessAccount(Quarn::DBFileUser& fileUser, Quarn::unistring& accountName) {
    // A user who already has global access is not asked; the name comes from the present login.
    if (fileUser.HasGlobalAccess()) {
        accountName = fileUser.GetAuthenticationInfo().GetAccountName();
        return true;
    }
    const Quarn::unistring baseName = fileUser.GetBaseName();
    const Quarn::unistring title = FileText(kFullAccessTitle, baseName);
    const Quarn::unistring prompt = FileText(kFullAccessPrompt, baseName);
    Quarn::DBUserAccountCatalog& accounts = fileUser.GetUserAccountCatalog();
    for (int attempt = 1; attempt <= kFullAccessAttempts; ++attempt) {
        Quarn::unistring password;
        CUserNamePasswordDlog dialog(title, prompt, accountName, password);
        if (dialog.DoModal() != IDOK) return false;
        // Built before the password is wiped, since the login check below needs it.
        const Quarn::DBAuthenticationInfo given(accountName, password);
        Quarn::SecureClear(password);
        Quarn::KTSerialKey<9> accountKey;
        Quarn::DBError login = accounts.LoginValid(given, accountKey);
        if (!login.IsError()) {
            // A correct login is not enough: the account must hold the full access privileges. One
            // that does not uses up an attempt as well, but without the delay.
            if (Quarn::DBUserAccount(accounts, accountKey).GetPrivilegesKey() ==
                Quarn::DBPrivileges::KFullAccess)
                return true;
            ShowErrorAlert(Quarn::DBError(kNotFullAccess));
            continue;
        }
        // Three wrong logins show their own error twice and then kTooManyLoginAttempts. If the
        // third is a valid account without full access, 714 is shown instead.
        if (attempt == kFullAccessAttempts) login = Quarn::DBError(Quarn::DBError::kTooManyLoginAttempts);
        ShowErrorAlert(login);
        LoginDelay();
    }
    return false;
}
