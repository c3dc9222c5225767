#include "scripting/MailSend.h"

#include "platkit/XSound.h"
#include "win/WinMapi.h"
#include "win/WinProfile.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The texts the mail client reads, in this system's code page (UTF-8); an
// empty text is no text at all.
class AnsiTexts {
public:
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

} // namespace

MailSystemKind GetMailSystemKind() {
    if (GetProfileIntW(u"Mail", u"MAPI", 1) != 0) return MailSystemKind::kSimpleMAPI;
    if (GetProfileIntW(u"Mail", u"SMI", 0) != 0) return MailSystemKind::kSMI;
    return MailSystemKind::kSimpleMAPI;
}

void SendMailViaMAPI(Quarn::DBError& error, const Quarn::unistring& to, const Quarn::unistring& cc,
                     const Quarn::unistring& bcc, const Quarn::unistring& subject, const Quarn::unistring& body,
                     const Quarn::unistring& attachmentPath, bool showDialog) {
    error = Quarn::DBError();
    AnsiTexts texts;
    std::vector<MapiRecipDesc> recipients;
    const std::pair<const Quarn::unistring*, ULONG> classes[] = {{&to, MAPI_TO}, {&cc, MAPI_CC}, {&bcc, MAPI_BCC}};
    for (const auto& [list, recipientClass] : classes) {
        for (const Quarn::unistring& address : SplitAddresses(*list)) {
            MapiRecipDesc recipient;
            recipient.ulRecipClass = recipientClass;
            recipient.lpszName = texts.Add(address);
            recipient.lpszAddress = texts.Add(address);
            recipients.push_back(recipient);
        }
    }

    MapiFileDesc attachment;
    const size_t slash = attachmentPath.find_last_of(u'/');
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
    message.lpRecips = recipients.empty() ? nullptr : recipients.data();
    message.nFileCount = attached ? 1 : 0;
    message.lpFiles = attached ? &attachment : nullptr;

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
