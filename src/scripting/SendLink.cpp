/*
 * Composes a link to a shared file and the message around it, then mails it or shows it for
 * copying. BuildSendLinkURL first checks that the file is shared, then takes the host from the
 * path and passes plain values to ComposeSendLink, which touches no window or file.
 * MailLinkOrShowIt sends the result and falls back to the dialog on failure. The dialog reports
 * the Copy click just by its result; its caller writes the clipboard.
 */
#include "scripting/SendLink.h"

#include "ui/dialogs/AppFile.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XResource.h"
#include "platkit/XScrap.h"
#include "scripting/MailSend.h"
#include "ui/dialogs/ErrorReporting.h"

namespace {

constexpr int32_t kNotSharedError = 906;
constexpr int kSchemeText = 2650, kHostedSchemeText = 2658, kSubjectText = 2651, kIntroText = 2652;
constexpr int kLocalTexts[] = {2653, 2654, 2655};
constexpr int kGuestDisabledText = 2656, kLocalClosingText = 2657;
constexpr int kHostedTexts[] = {2659, 2660, 2661};
constexpr int kHostedClosingText = 2662;
constexpr char16_t kLineEnd[] = u"\r\n";

Quarn::unistring Text(int number) {
    return XGetResString(329, number);
}

// The comparisons are ASCII ranges independent of the locale, so bytes of a multi-byte UTF-8
// sequence never match and get escaped.
bool IsUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// A text "a\r\nb" gives "a"; a text that starts with a line end gives an empty string.
Quarn::unistring FirstLine(const Quarn::unistring& text) {
    const size_t end = text.find_first_of(u"\r\n");
    return end == Quarn::unistring::npos ? text : Quarn::unistring(text.substr(0, end));
}

bool IsGuestDisabled(Quarn::OVFileUser& fileUser) {
    Quarn::KTSerialKey<9> guest;
    return !fileUser.GetUserAccountCatalog().GetKeyByName(Quarn::DBUserAccount::sGuestAccountName, guest);
}

} // namespace

bool IsFileNetworkShared(Quarn::OVFileUser& fileUser) {
    if (fileUser.IsRemote()) return true;
    // A local file is shared only while the network sharing runs and one of
    // its privilege sets lets users in over the network.
    const auto* appFile = dynamic_cast<const AppFile*>(&fileUser);
    // A file user of another type gives a null cast and counts as not shared.
    return appFile && appFile->IsNetworkAccessible();
}

Quarn::unistring EncodeLinkName(const Quarn::unistring& fileName) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    Quarn::unistring encoded;
    for (const char byte : fileName.ToUTF8()) {
        if (IsUnreserved(byte)) {
            encoded.push_back(char16_t(byte));
            continue;
        }
        // Where char is signed, a byte such as 0xC3 is negative and would index outside kHex. As
        // unsigned it splits into 12 and 3, so "é" (bytes C3 A9) becomes "%C3%A9".
        const auto value = static_cast<unsigned char>(byte);
        encoded.push_back(u'%');
        encoded.push_back(char16_t(kHex[value >> 4]));
        encoded.push_back(char16_t(kHex[value & 0xF]));
    }
    return encoded;
}

SendLinkMessage ComposeSendLink(const Quarn::unistring& fileName, const Quarn::unistring& host, bool hosted,
                                bool guestDisabled) {
    SendLinkMessage message;
    message.link = Text(hosted ? kHostedSchemeText : kSchemeText) + u"://" + FirstLine(host) + u"/" +
                   EncodeLinkName(fileName);
    message.subject = Text(kSubjectText);
    // The first "^1" is replaced by the name as typed; the encoded form appears just in the link.
    // A subject without the mark stays as it is.
    if (const size_t at = message.subject.find(u"^1"); at != Quarn::unistring::npos)
        message.subject.replace(at, 2, fileName);

    Quarn::unistring& body = message.body;
    body = message.link + kLineEnd + kLineEnd + Text(kIntroText) + kLineEnd;
    if (hosted) {
        for (int text : kHostedTexts) body += Text(text) + kLineEnd;
        body += Text(kHostedClosingText);
    } else {
        for (int text : kLocalTexts) body += Text(text) + kLineEnd;
        // The guest note belongs to the local text alone, so guestDisabled has no effect on a
        // hosted message.
        if (guestDisabled) body += Text(kGuestDisabledText) + kLineEnd;
        body += Text(kLocalClosingText);
    }
    body += kLineEnd;
    return message;
}

void MailLinkOrShowIt(const SendLinkMessage& message) {
    Quarn::DBError error;
    SendMailViaMAPI(error, {}, {}, {}, message.subject, message.body, {}, true);
    // A cancel ends here like a success, so the dialog does not reopen what the user has just
    // dismissed.
    if (!error.IsError() || error.GetError() == kMailUserCancel) return;
    CSendLinkDialog dialog(nullptr, message.body);
    if (dialog.DoModal() != 1) return;
    // The dialog showed the whole message, but the clipboard gets the bare link. Any dialog result
    // other than 1 leaves the clipboard untouched.
    XScrap::ClearScrap();
    XScrap::PutText(message.link);
}

void BuildSendLinkURL(Quarn::OVWindowModel* window) {
    if (!window) return;
    Quarn::OVFileUser& fileUser = window->GetFileUser();
    if (!IsFileNetworkShared(fileUser)) {
        ReportError(Quarn::DBError(kNotSharedError));
        return;
    }
    const Quarn::UniversalPath& path = fileUser.GetPath();
    // The path kind picks the scheme and wording, while IsHosted below separately decides whether
    // the path holds a host.
    const bool hosted = path.GetKind() == Quarn::UniversalPath::kOVCloud;
    // A hosted file's address is its host's; a shared local file would be
    // reached at this machine's address, which nothing here knows yet.
    Quarn::unistring host;
    if (path.IsHosted()) {
        const Quarn::unistring where = Quarn::unistring::FromUTF8(path.GetPlatformFormat()); // "host/name"
        // For "srv/Sales" this yields "srv". Without a slash, find returns npos and the whole text
        // is the host.
        host = where.substr(0, where.find(u'/'));
    }
    MailLinkOrShowIt(ComposeSendLink(fileUser.GetFileName(), host, hosted, IsGuestDisabled(fileUser)));
}

// The text is kept in mText because the dialog's controls do not exist until OnInitDialog.
CSendLinkDialog::CSendLinkDialog(Quarn::OVWindowModel*, const Quarn::unistring& text)
    : COVDialog(kTemplate), mText(text) {}

BOOL CSendLinkDialog::OnInitDialog() {
    COVDialog::OnInitDialog();
    SetDlgItemText(kTextItem, mText);
    GotoDlgCtrl(kTextItem);
    // The focus was placed here.
    return FALSE;
}

BOOL CSendLinkDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kCopyButton) {
        EndDialog(1);
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}
