/*
 * Runs the dialogs for send-mail options, for writing a message and for the SMTP server, and keeps
 * the server settings and the session's passwords. The dialogs share one pattern: OnInitDialog
 * fills the items, OnOK gathers them into a separate copy, checks it, and assigns it to the
 * caller's object only when the checks pass. The SMTP dialog can be opened from the send-mail
 * dialog and saves on its own OK. Settings go to the "Mail" section of the profile, while
 * passwords live only in a map in memory, keyed by server and account.
 */
#include "ui/dialogs/MailDialogs.h"

#include "basekit/SecureClear.h"
#include "basekit/UniversalPath.h"
#include "mailkit/MailMessage.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/FileChoosers.h"
#include "win/WinProfile.h"

#include <map>
#include <utility>

namespace {

constexpr const char16_t* kSection = u"Mail";

// A missing key gives empty text. The buffer includes the terminator, so a value is cut after 511
// characters.
Quarn::unistring ProfileText(const char16_t* key) {
    char16_t buffer[512] = {};
    GetProfileStringW(kSection, key, u"", buffer, DWORD(std::size(buffer)));
    return buffer;
}

/// The passwords of this session, by server and account.
std::map<std::pair<Quarn::unistring, Quarn::unistring>, Quarn::unistring>& SessionPasswords() {
    // Created on first use and kept until the program ends. The pair as key keeps the same account
    // name on two servers apart.
    static std::map<std::pair<Quarn::unistring, Quarn::unistring>, Quarn::unistring> passwords;
    return passwords;
}

/// Says what is wrong with a value of a dialog and puts the keyboard there.
void Refuse(CDialog& dialog, int item, const char16_t* text, const char16_t* caption) {
    ::MessageBoxW(dialog.m_hWnd, text, caption, MB_OK);
    // Moves the focus after the message box is closed, so the user lands on the value to correct.
    // As Refuse returns nothing, an OnOK can leave with "return Refuse(...)".
    dialog.GotoDlgCtrl(item);
}

} // namespace

// Missing keys fall back to port 25 and STARTTLS, the same defaults a fresh SmtpOptions has.
SmtpOptions SmtpOptions::Load() {
    SmtpOptions options;
    options.senderAddress = ProfileText(u"SMTPSender");
    options.host = ProfileText(u"SMTPServer");
    options.port = int32_t(GetProfileIntW(kSection, u"SMTPPort", 25));
    options.security = int32_t(GetProfileIntW(kSection, u"SMTPSecurity", kStartTLS));
    // A stored value outside 0 to 2, such as 7, becomes STARTTLS; a damaged setting thus never
    // turns encryption off.
    if (options.security < kNoSecurity || options.security > kTLS) options.security = kStartTLS;
    options.account = ProfileText(u"SMTPAccount");
    return options;
}

void SmtpOptions::Save() const {
    WriteProfileStringW(kSection, u"SMTPSender", senderAddress.c_str());
    WriteProfileStringW(kSection, u"SMTPServer", host.c_str());
    WriteProfileStringW(kSection, u"SMTPPort", Quarn::unistring::FromNumber(static_cast<long long>(port)).c_str());
    WriteProfileStringW(kSection, u"SMTPSecurity",
                        Quarn::unistring::FromNumber(static_cast<long long>(security)).c_str());
    WriteProfileStringW(kSection, u"SMTPAccount", account.c_str());
}

Quarn::unistring SmtpSessionPassword::Get(const Quarn::unistring& host, const Quarn::unistring& account) {
    const auto found = SessionPasswords().find({host, account});
    // An unknown pair gives empty text, which callers cannot tell from a forgotten password. The
    // text returned is a copy, so wiping it is up to the caller.
    return found == SessionPasswords().end() ? Quarn::unistring() : found->second;
}

void SmtpSessionPassword::Set(const Quarn::unistring& host, const Quarn::unistring& account,
                              const Quarn::unistring& password) {
    auto& passwords = SessionPasswords();
    if (const auto found = passwords.find({host, account}); found != passwords.end()) {
        // Erasing the entry frees its memory without overwriting it, so the old password is wiped
        // first.
        Quarn::SecureClear(found->second);
        passwords.erase(found);
    }
    // An empty password adds no entry, so after the erase above the pair is forgotten.
    if (!password.empty()) passwords[{host, account}] = password;
}

// Send mail ------------------------------------------------------------------------------

CSendMailDlog::CSendMailDlog(MailOptions& options, MailFormulaCheck check, CWnd* parent,
                             MailAttachmentChooser chooser)
    : COVDialog(kTemplate, nullptr, parent), mOptions(options), mEdited(options), mCheck(std::move(check)),
      mChooser(std::move(chooser)) {}

BOOL CSendMailDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    CheckDlgButton(kClientItem, mEdited.viaSmtp ? 0 : 1);
    CheckDlgButton(kSmtpItem, mEdited.viaSmtp ? 1 : 0);
    // The item list runs parallel to the Field enum: field 3, the subject, goes to item 111. A new
    // field needs its place in both.
    for (int field = 0; field < MailOptions::kFieldCount; ++field)
        SetDlgItemText(kFieldItems[field], mEdited.formulas[size_t(field)]);
    ShowAttachment();
    return result;
}

void CSendMailDlog::ShowAttachment() {
    const std::string path = mEdited.attachmentPath.ToUTF8();
    // Shows the name after the last slash: "/home/docs/report.pdf" gives "report.pdf". Without a
    // slash the search returns npos, and npos + 1 wraps to 0, so the whole text is shown.
    // Searching the UTF-8 bytes works because a slash byte is never part of a longer character.
    const size_t slash = path.find_last_of('/');
    SetDlgItemText(kAttachmentItem, mEdited.attachmentPath.empty()
                                        ? std::u16string(u"(none)")
                                        : std::u16string(Quarn::unistring::FromUTF8(path.substr(slash + 1))));
    EnableCtl(kClearFileItem, !mEdited.attachmentPath.empty());
}

// Handles the clicks that open other dialogs or change the attachment, and leaves all else to the
// base class. The attachment is changed in mEdited only, so the caller's options keep theirs until
// OK.
BOOL CSendMailDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        if (id == kSmtpOptionsItem) {
            // Loaded afresh from the profile at each click. That dialog saves on its own OK, so
            // its result is not needed here, and cancelling the send-mail dialog later does not
            // undo it.
            SmtpOptions smtp = SmtpOptions::Load();
            RunSMTPOptionsDialog(smtp);
            return TRUE;
        }
        // The caller's chooser edits the path in place and takes precedence; the plain file
        // chooser below serves only when none was given.
        if (id == kChooseFileItem && mChooser) {
            (void)mChooser(mEdited.attachmentPath);
            ShowAttachment();
            return TRUE;
        }
        if (id == kChooseFileItem) {
            ListFileFilter anyFile(u"All Files|*.*");
            FileSelectOptions open(this, 0);
            open.SetFilter(&anyFile);
            open.SetTitle(u"Attach File");
            std::vector<Quarn::UniversalPath> chosen;
            if (open.RunOpenDialog(chosen))
                mEdited.attachmentPath = Quarn::unistring::FromUTF8(chosen.front().GetPlatformFormat());
            ShowAttachment();
            return TRUE;
        }
        if (id == kClearFileItem) {
            mEdited.attachmentPath.clear();
            ShowAttachment();
            return TRUE;
        }
    }
    return COVDialog::OnCommand(wParam, lParam);
}

// Works on a copy and stops at the first formula that fails its check, so after an error neither
// mOptions nor mEdited has changed and the dialog stays open on that field.
void CSendMailDlog::OnOK() {
    MailOptions edited = mEdited;
    edited.viaSmtp = IsDlgButtonChecked(kSmtpItem) == 1;
    for (int field = 0; field < MailOptions::kFieldCount; ++field) {
        Quarn::unistring formula = GetDlgItemText(kFieldItems[field]);
        // A formula is one calculation: line breaks typed into it are blanks.
        for (char16_t& c : formula)
            if (c == u'\r' || c == u'\n') c = u' ';
        // An empty field is accepted unchecked. The check sees the text with its line breaks
        // already turned into blanks, which is the text that is stored; a CR LF pair becomes two
        // blanks.
        if (!formula.empty() && mCheck) {
            if (const Quarn::DBError error = mCheck(formula); error.IsError()) {
                ReportError(error);
                GotoDlgCtrl(kFieldItems[field]);
                return;
            }
        }
        edited.formulas[size_t(field)] = formula;
    }
    mOptions = edited;
    COVDialog::OnOK();
}

// Compose ---------------------------------------------------------------------------------

CComposeMailDlog::CComposeMailDlog(ComposedMail& mail, CWnd* parent)
    : COVDialog(kTemplate, nullptr, parent), mMail(mail) {}

BOOL CComposeMailDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    SetDlgItemText(kToItem, mMail.to);
    SetDlgItemText(kCcItem, mMail.cc);
    SetDlgItemText(kBccItem, mMail.bcc);
    SetDlgItemText(kSubjectItem, mMail.subject);
    SetDlgItemText(kBodyItem, mMail.body);
    // The name is derived as in CSendMailDlog::ShowAttachment: all after the last slash, or the
    // whole path without one.
    const std::string path = mMail.attachmentPath.ToUTF8();
    const size_t slash = path.find_last_of('/');
    SetDlgItemText(kAttachmentItem, mMail.attachmentPath.empty()
                                        ? std::u16string(u"(none)")
                                        : std::u16string(Quarn::unistring::FromUTF8(path.substr(slash + 1))));
    GotoDlgCtrl(kToItem);
    return result;
}

void CComposeMailDlog::OnOK() {
    constexpr const char16_t* kCaption = u"Send Mail";
    // Starting from the caller's mail carries the attachment path over, as no item here can edit
    // it.
    ComposedMail edited = mMail;
    edited.to = GetDlgItemText(kToItem);
    edited.cc = GetDlgItemText(kCcItem);
    edited.bcc = GetDlgItemText(kBccItem);
    edited.subject = GetDlgItemText(kSubjectItem);
    // The body is left out of the line-break check below, since it is not a header and may have
    // many lines.
    edited.body = GetDlgItemText(kBodyItem);
    // A line break in an address or the subject would start a header of its own.
    for (const int item : {kToItem, kCcItem, kBccItem, kSubjectItem})
        if (!Mail::IsHeaderSafe(Quarn::unistring(GetDlgItemText(item)).ToUTF8()))
            return Refuse(*this, item, u"Addresses and the subject may hold no line breaks.", kCaption);
    // Reached only when all four header texts passed; a refusal leaves the caller's mail
    // untouched.
    mMail = edited;
    COVDialog::OnOK();
}

// SMTP options ---------------------------------------------------------------------------

CSmtpOptionsDlog::CSmtpOptionsDlog(SmtpOptions& options, CWnd* parent)
    : COVDialog(kTemplate, nullptr, parent), mOptions(options) {}

BOOL CSmtpOptionsDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    SetDlgItemText(kSenderItem, mOptions.senderAddress);
    SetDlgItemText(kHostItem, mOptions.host);
    SetDlgItemText(kPortItem, Quarn::unistring::FromNumber(static_cast<long long>(mOptions.port)));
    // The order of the rows must match SmtpOptions::Security, because the row's index is used as
    // the value here and in OnOK: row 0 is no security, 1 STARTTLS, 2 TLS.
    for (const char16_t* row : {u"None (a password only to this computer)", u"STARTTLS", u"TLS"})
        AddItemRow(kSecurityItem, row);
    SetItemSelection(kSecurityItem, mOptions.security);
    SetDlgItemText(kAccountItem, mOptions.account);
    // The password is never shown: the box stays empty, and empty keeps the one in use.
    SetDlgItemText(kPasswordItem, u"");
    return result;
}

// Checks sender, server, account and port in turn and leaves at the first refusal, before the
// session's password, the caller's options or the profile is touched.
void CSmtpOptionsDlog::OnOK() {
    constexpr const char16_t* kCaption = u"SMTP Options";
    SmtpOptions edited;
    edited.senderAddress = GetDlgItemText(kSenderItem);
    edited.host = GetDlgItemText(kHostItem);
    edited.account = GetDlgItemText(kAccountItem);
    const std::string sender = edited.senderAddress.ToUTF8();
    // An empty sender is allowed; only an address that was typed has to be plain.
    if (!sender.empty() && !Mail::IsPlainAddress(sender))
        return Refuse(*this, kSenderItem, u"The sender's address must be a plain address such as name@example.com.",
                      kCaption);
    const std::string host = edited.host.ToUTF8();
    // Keeps the entry to a bare host name: a URL fails on its slashes, and a name with a user in
    // front fails on the @.
    if (!Mail::IsHeaderSafe(host) || host.find_first_of(" /@?#") != std::string::npos)
        return Refuse(*this, kHostItem, u"The server's name may hold no blanks and none of / @ ? #.", kCaption);
    if (!Mail::IsHeaderSafe(edited.account.ToUTF8()))
        return Refuse(*this, kAccountItem, u"The account name may hold no line breaks.", kCaption);
    const Quarn::unistring portText = GetDlgItemText(kPortItem);
    int32_t port = 0;
    bool digits = !portText.empty() && portText.size() <= 5;
    for (char16_t c : portText) {
        if (c < u'0' || c > u'9') digits = false;
        else port = port * 10 + int32_t(c - u'0');
    }
    // "587" builds up as 5, 58, 587 and passes. "70000" has five digits but exceeds 65535, "0" is
    // below 1, and "25a" and empty text fail on the digits flag.
    if (!digits || port < 1 || port > 65535)
        return Refuse(*this, kPortItem, u"The port must be a whole number from 1 to 65535.", kCaption);
    edited.port = port;
    const int security = GetItemSelection(kSecurityItem);
    // A selection outside the three rows falls back to STARTTLS, as in Load.
    edited.security = security >= SmtpOptions::kNoSecurity && security <= SmtpOptions::kTLS ? security
                                                                                          : SmtpOptions::kStartTLS;
    Quarn::unistring password = GetDlgItemText(kPasswordItem);
    // Empties the box as soon as its text is read, so the password does not linger in the window.
    SetDlgItemText(kPasswordItem, u"");
    // Stored under the server and account just typed. An empty box skips the call, because Set
    // with an empty text would forget the password.
    if (!password.empty()) SmtpSessionPassword::Set(edited.host, edited.account, password);
    Quarn::SecureClear(password);
    mOptions = edited;
    // Written to the profile at once, so callers need not call Save after an OK.
    mOptions.Save();
    COVDialog::OnOK();
}

// The dialog works on its own copy of the options; the check and the chooser are moved into it and
// live as long as it does.
int RunSendMailDialog(MailOptions& options, MailFormulaCheck check, MailAttachmentChooser chooser) {
    CSendMailDlog dialog(options, std::move(check), nullptr, std::move(chooser));
    return dialog.DoModal();
}

int RunSMTPOptionsDialog(SmtpOptions& options) {
    CSmtpOptionsDlog dialog(options);
    return dialog.DoModal();
}
