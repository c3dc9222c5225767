/*
 * Sends mail by several routes. SendMailViaMAPI takes finished texts and uses the SMTP server of
 * the preferences when a host is set there, else the MAPI client; its outcome is the error it
 * fills in. SendRecordMail evaluates the formulas of its options on the window's current record,
 * then goes to the SMTP server or the desktop's mail program as viaSmtp says, and tells the user
 * of a failed send in a message box. Both SMTP routes fetch the session password just before
 * sending and overwrite their copies after use.
 */
#include "scripting/MailSend.h"

#include "scripting/CSpecifyFileDlog.h"

#include "basekit/SecureClear.h"
#include "basekit/Unicode.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBResource.h"
#include "mailkit/DesktopHandoff.h"
#include "mailkit/MailMessage.h"
#include "mailkit/SmtpSender.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XSound.h"
#include "win/WinMapi.h"
#include "win/WinProfile.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// The texts the mail client reads, in this system's code page (UTF-8); an
// empty text is no text at all.
class AnsiTexts {
public:
    // The pointer returned stays good as long as this object lives. The strings are held through
    // pointers because a growing vector moves its elements, and the characters of a short string
    // can lie inside the string object and would move with it.
    LPSTR Add(const Quarn::unistring& text) {
        if (text.empty()) return nullptr;
        mTexts.push_back(std::make_unique<std::string>(text.ToUTF8()));
        return mTexts.back()->data();
    }

private:
    std::vector<std::unique_ptr<std::string>> mTexts;
};

std::vector<Quarn::unistring> SplitAddresses(const Quarn::unistring& text) {
    std::vector<Quarn::unistring> addresses;
    Quarn::unistring current;
    // Ends one entry: blanks around it are trimmed, and an entry of blanks alone is dropped. The
    // text "one ; ,two" thus gives "one" and "two", with nothing for the blank between the
    // separators.
    auto finish = [&] {
        const size_t first = current.find_first_not_of(u" \t\r\n");
        if (first != Quarn::unistring::npos) {
            const size_t last = current.find_last_not_of(u" \t\r\n");
            addresses.push_back(current.substr(first, last - first + 1));
        }
        current.clear();
    };
    for (char16_t c : text) {
        if (c == u';' || c == u',')
            finish();
        else
            current.push_back(c);
    }
    finish();
    return addresses;
}

// Straight to the SMTP server of the preferences, after the program's own
// compose window when asked. Never shows an alert: the error says it all.
Quarn::DBError SendViaSmtp(const SmtpOptions& smtp, ComposedMail mail, bool showDialog) {
    // A cancel returns before the message is built or the password fetched, with a code callers
    // can tell from a failure.
    if (showDialog && CComposeMailDlog(mail).DoModal() != IDOK) return Quarn::DBError(kMailUserCancel);
    Mail::Message message;
    message.from = smtp.senderAddress.ToUTF8();
    message.to = Mail::SplitAddresses(mail.to.ToUTF8());
    message.cc = Mail::SplitAddresses(mail.cc.ToUTF8());
    message.bcc = Mail::SplitAddresses(mail.bcc.ToUTF8());
    message.subject = mail.subject.ToUTF8();
    message.body = mail.body.ToUTF8();
    // A folder path (ending in "/") carries no file.
    if (!mail.attachmentPath.empty() && mail.attachmentPath.back() != u'/')
        message.attachmentPath = mail.attachmentPath.ToUTF8();
    // A line break in a header text would add headers of its own: refused, nothing sent.
    if (Mail::Check(message) != Mail::Problem::kNone) return Quarn::DBError(kMailClientFailed);
    Mail::SmtpServer server;
    server.host = smtp.host.ToUTF8();
    server.port = smtp.port;
    // The stored number is cast without a check, so the preferences must number the kinds of
    // security as Mail::SmtpServer::Security does.
    server.security = Mail::SmtpServer::Security(smtp.security);
    // A message that leaves this computer goes encrypted or not at all.
    if (server.security == Mail::SmtpServer::Security::kNone && !Mail::IsLocalHost(server.host))
        server.security = Mail::SmtpServer::Security::kStartTLS;
    server.account = smtp.account.ToUTF8();
    Quarn::unistring password = SmtpSessionPassword::Get(smtp.host, smtp.account);
    server.password = password.ToUTF8();
    Quarn::SecureClear(password);
    const Mail::SendResult result = Mail::SendBySmtp(server, message);
    // The UTF-8 copy is needed until the send returns and is zeroed after it. Writing through a
    // volatile pointer keeps the compiler from dropping writes to a string that is not read again.
    volatile char* secret = server.password.data();
    for (size_t i = 0; i < server.password.size(); ++i)
        secret[i] = 0;
    return result.error == Mail::SendError::kNone ? Quarn::DBError() : Quarn::DBError(kMailClientFailed);
}

} // namespace

// A missing MAPI entry counts as 1, so Simple MAPI is the default. SMI is chosen only when MAPI is
// set to 0 and SMI is not 0; with both at 0 the answer is Simple MAPI again.
MailSystemKind GetMailSystemKind() {
    if (GetProfileIntW(u"Mail", u"MAPI", 1) != 0) return MailSystemKind::kSimpleMAPI;
    if (GetProfileIntW(u"Mail", u"SMI", 0) != 0) return MailSystemKind::kSMI;
    return MailSystemKind::kSimpleMAPI;
}

void SendMailViaMAPI(Quarn::DBError& error, const Quarn::unistring& to, const Quarn::unistring& cc,
                     const Quarn::unistring& bcc, const Quarn::unistring& subject, const Quarn::unistring& body,
                     const Quarn::unistring& attachmentPath, bool showDialog) {
    error = Quarn::DBError();
    // With an SMTP server in the preferences the message goes there; without
    // one, to the mail client of the profile.
    if (const SmtpOptions smtp = SmtpOptions::Load(); !smtp.host.empty()) {
        error = SendViaSmtp(smtp, ComposedMail{to, cc, bcc, subject, body, attachmentPath}, showDialog);
        return;
    }
    AnsiTexts texts;
    std::vector<MapiRecipDesc> recipients;
    // The class decides the field a recipient lands in; the same splitting serves all three lists,
    // and an empty list adds no one.
    const std::pair<const Quarn::unistring*, ULONG> classes[] = {{&to, MAPI_TO}, {&cc, MAPI_CC}, {&bcc, MAPI_BCC}};
    for (const auto& [list, recipientClass] : classes) {
        for (const Quarn::unistring& address : SplitAddresses(*list)) {
            MapiRecipDesc recipient;
            recipient.ulRecipClass = recipientClass;
            recipient.lpszName = texts.Add(address);
            // The typed text serves as both name and address, as there is no separate display name
            // to give.
            recipient.lpszAddress = texts.Add(address);
            recipients.push_back(recipient);
        }
    }

    MapiFileDesc attachment;
    const size_t slash = attachmentPath.find_last_of(u'/');
    // The part after the last slash names the file: "/tmp/report.pdf" gives "report.pdf", a path
    // without a slash is taken whole, and "/tmp/" gives an empty name, which means no attachment.
    const Quarn::unistring fileName =
        slash == Quarn::unistring::npos ? attachmentPath : Quarn::unistring(attachmentPath.substr(slash + 1));
    const bool attached = !fileName.empty();
    if (attached) {
        attachment.nPosition = 0xFFFFFFFF;
        attachment.lpszPathName = texts.Add(attachmentPath);
        attachment.lpszFileName = texts.Add(fileName);
    }

    MapiMessage message;
    message.lpszSubject = texts.Add(subject);
    message.lpszNoteText = texts.Add(body);
    message.nRecipCount = ULONG(recipients.size());
    // The array's address is taken only now that the list is complete; adding a recipient later
    // could move it.
    message.lpRecips = recipients.empty() ? nullptr : recipients.data();
    message.nFileCount = attached ? 1 : 0;
    message.lpFiles = attached ? &attachment : nullptr;

    // This value stands when no send function could be loaded, and it ends as kMailClientFailed
    // below.
    ULONG outcome = MAPI_E_NOT_SUPPORTED;
    if (LPMAPISENDMAIL send = LoadMapiSendMail())
        outcome = send(0, ULONG_PTR(GetFocus()), &message, showDialog ? MAPI_LOGON_UI | MAPI_DIALOG : MAPI_LOGON_UI,
                       0);

    if (outcome == SUCCESS_SUCCESS) {
        XSound::SysBeep(1);
        return;
    }
    // Both mail systems report a cancel as a cancel and a failure as a
    // failure: the caller must never take a message that did not go for sent.
    error = Quarn::DBError(outcome == MAPI_USER_ABORT ? kMailUserCancel : kMailClientFailed);
}

// Mail of a record ------------------------------------------------------------------------

namespace {

constexpr int32_t kTexts = 329;
// The numbers run on from 2740 to 2750 and pick strings of the resource list kTexts. A new entry
// belongs at the end, since one put in between would shift the numbers after it.
enum : int32_t {
    kHeaderBreakText = 2740,
    kBadAddressText,
    kNoRecipientText,
    kAttachmentText,
    kNoServerText,
    kPasswordInClearText,
    kUnreachableText,
    kLoginRefusedText,
    kNoEncryptionText,
    kRefusedText,
    kNoMailProgramText,
};

// The message box holds the caller until the user answers it, so anything that must not wait has
// to be done before this call.
void Tell(int32_t text, const std::string& detail = {}) {
    const Quarn::unistring message = Quarn::Unicode::ParamText(
        Quarn::DBResource::GetResourceString(kTexts, text), Quarn::unistring::FromUTF8(detail));
    ::MessageBoxW(::GetActiveWindow(), message.c_str(), u"Send Mail", MB_OK);
}

// Problems without a case of their own, the unreadable attachment among them, get the attachment
// text. A new kind of problem therefore needs its own case.
int32_t ProblemText(Mail::Problem problem) {
    switch (problem) {
    case Mail::Problem::kHeaderBreak: return kHeaderBreakText;
    case Mail::Problem::kBadAddress: return kBadAddressText;
    case Mail::Problem::kNoRecipient: return kNoRecipientText;
    default: return kAttachmentText;
    }
}

/// The first address of the message that is no plain one, to name it.
std::string FirstBadAddress(const Mail::Message& message) {
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const std::string& address : *list)
            if (!Mail::IsPlainAddress(address)) return address;
    // With no bad address among the recipients, the sender's is the one named.
    return message.from;
}

} // namespace

// False means the user cancelled, and the path is left as it was. An emptied list is a real
// answer: the path is cleared and the result is true.
bool ChooseAttachmentList(Quarn::unistring& path, const Quarn::UniversalPath& filePath) {
    std::vector<Quarn::UniversalPath> paths;
    if (!path.empty()) paths.push_back(Quarn::UniversalPath::FromPlatform(path));
    if (CSpecifyFileDlog(paths, CSpecifyFileDlog::kSendMailStep, filePath).DoModal() != IDOK) return false;
    if (paths.empty()) {
        path.clear();
        return true;
    }
    // The message carries one file: the first of the list, a relative one
    // found beside the database file.
    std::string chosen = paths.front().GetPlatformFormat();
    // With the database file in "/data", "a.pdf" becomes "/data/a.pdf". If the database file is
    // not local, a relative path stays relative.
    if (!chosen.empty() && chosen.front() != '/' && filePath.IsLocal())
        chosen = filePath.GetParent().GetPlatformFormat() + "/" + chosen;
    path = Quarn::unistring::FromUTF8(chosen);
    return true;
}

// One object serves the whole run, so changes made through the reference are there at the next
// call.
MailOptions& GetSessionMailOptions() {
    static MailOptions options;
    return options;
}

Quarn::DBError SendRecordMail(Quarn::OVWindowModel& window, MailOptions& options, bool showDialog) {
    // An empty formula is no error and gives an empty text. The dialog's check goes through this
    // same function, so a formula is judged there just as it is when sending.
    const auto evaluate = [&window](const Quarn::unistring& formula, Quarn::unistring& text) {
        text.clear();
        if (formula.empty()) return Quarn::DBError();
        Quarn::DBData value;
        const Quarn::DBError error = Quarn::EvaluateCalc(window, window.GetCursor(), formula, value);
        if (!error.IsError()) text = value.GetAsText();
        return error;
    };
    if (showDialog) {
        const auto check = [&](const Quarn::unistring& formula) {
            Quarn::unistring ignored;
            return evaluate(formula, ignored);
        };
        if (RunSendMailDialog(options, check, [&window](Quarn::unistring& path) {
                return ChooseAttachmentList(path, window.GetFileUser().GetPath());
            }) != IDOK)
            return Quarn::DBError(Quarn::Error::kUserCancel);
    }
    std::array<Quarn::unistring, MailOptions::kFieldCount> texts;
    // All formulas are evaluated before a message is built, and the first error goes back to the
    // caller as it is, without a message box.
    for (int field = 0; field < MailOptions::kFieldCount; ++field)
        if (const Quarn::DBError error = evaluate(options.formulas[size_t(field)], texts[size_t(field)]);
            error.IsError())
            return error;
    Mail::Message message;
    message.to = Mail::SplitAddresses(texts[MailOptions::kTo].ToUTF8());
    message.cc = Mail::SplitAddresses(texts[MailOptions::kCc].ToUTF8());
    message.bcc = Mail::SplitAddresses(texts[MailOptions::kBcc].ToUTF8());
    message.subject = texts[MailOptions::kSubject].ToUTF8();
    message.body = texts[MailOptions::kMessage].ToUTF8();
    message.attachmentPath = options.attachmentPath.ToUTF8();

    const Quarn::DBError failed(kMailClientFailed);
    if (!options.viaSmtp) {
        // The desktop's mail program reads files of its own: an attachment cannot go this way.
        const std::string address = Mail::MailtoAddress(message);
        if (address.empty()) {
            Tell(kHeaderBreakText);
            return failed;
        }
        // Success on this route means that the message was handed to the mail program, not that it
        // was sent.
        if (Mail::OpenWithDesktop(address) != Mail::HandoffResult::kDone) {
            Tell(kNoMailProgramText);
            return failed;
        }
        return {};
    }

    const SmtpOptions smtp = SmtpOptions::Load();
    Mail::SmtpServer server;
    server.host = smtp.host.ToUTF8();
    server.port = smtp.port;
    server.security = Mail::SmtpServer::Security(smtp.security);
    server.account = smtp.account.ToUTF8();
    message.from = smtp.senderAddress.ToUTF8();
    // Checked before the password is fetched, so without a server it is not read at all.
    if (server.host.empty()) {
        Tell(kNoServerText);
        return failed;
    }
    Quarn::unistring password = SmtpSessionPassword::Get(smtp.host, smtp.account);
    server.password = password.ToUTF8();
    Quarn::SecureClear(password);
    Mail::SendResult result = Mail::SendBySmtp(server, message);
    // The password is zeroed before the switch, because the message boxes there wait for the user
    // and it would stay in memory meanwhile.
    volatile char* secret = server.password.data();
    for (size_t i = 0; i < server.password.size(); ++i) secret[i] = 0;
    switch (result.error) {
    case Mail::SendError::kNone:
        return {};
    case Mail::SendError::kMessage:
        // The detail names the culprit: the path for an unreadable attachment, an address for the
        // other problems.
        Tell(ProblemText(result.problem), result.problem == Mail::Problem::kAttachmentUnreadable
                                              ? message.attachmentPath
                                              : FirstBadAddress(message));
        break;
    case Mail::SendError::kNoServer: Tell(kNoServerText); break;
    case Mail::SendError::kPasswordInClear: Tell(kPasswordInClearText); break;
    case Mail::SendError::kUnreachable: Tell(kUnreachableText, result.detail); break;
    case Mail::SendError::kLoginRefused: Tell(kLoginRefusedText); break;
    case Mail::SendError::kNoEncryption: Tell(kNoEncryptionText); break;
    case Mail::SendError::kRefused: Tell(kRefusedText, result.detail); break;
    }
    // Failed sends share one code; the message box has already told the user which failure it was.
    return failed;
}
