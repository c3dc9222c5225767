#pragma once

// Send Link: mails the network address of the front window's file through the
// default mail client, and shows the address instead when the mail client
// fails, so that the user can still copy it.

#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

namespace Quarn {
class OVFileUser;
class OVWindowModel;
} // namespace Quarn

/// Whether other users can reach the file over the network: a hosted file
/// always; a local one only while the program's network sharing runs, which
/// this program does not build, so never.
bool IsFileNetworkShared(Quarn::OVFileUser& fileUser);

/// The file name as one segment of a link: every character but the unreserved
/// ones (letters, digits, "-", ".", "_", "~") is written as the "%XX" of each of
/// its UTF-8 bytes, so that blanks, "#", "%", "?", "&", "/" and letters of any
/// script arrive as they were named.
Quarn::unistring EncodeLinkName(const Quarn::unistring& fileName);

/// What Send Link mails: the link, the subject and the message.
struct SendLinkMessage {
    Quarn::unistring link;
    Quarn::unistring subject;
    Quarn::unistring body;
};
/// The message for a file of the given name on the host (an address; only the
/// first line of a list of addresses is used); `hosted` for a file of the
/// hosting service; `guestDisabled` adds the note that guests cannot open it.
SendLinkMessage ComposeSendLink(const Quarn::unistring& fileName, const Quarn::unistring& host, bool hosted,
                                bool guestDisabled);

/// Mails the message with the mail client's own dialog shown. When the client
/// fails (a cancel is no failure) the message is shown in the Send Link
/// dialog, whose Copy button puts the link on the clipboard.
void MailLinkOrShowIt(const SendLinkMessage& message);

/// The Send Link command on the window's file: error 906 is reported when the
/// file is not shared over the network, and nothing is mailed. Nothing
/// without a window.
void BuildSendLinkURL(Quarn::OVWindowModel* window);

/// Shows a link that could not be mailed.
class CSendLinkDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 8908;
    static constexpr int kTextItem = 101;
    /// Ends the dialog with 1: the caller copies the link.
    static constexpr int kCopyButton = 102;

    CSendLinkDialog(Quarn::OVWindowModel* window, const Quarn::unistring& text);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    Quarn::unistring mText;
};
