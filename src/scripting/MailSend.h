#pragma once

// Mail through the user's default mail client (Simple MAPI): the Send Mail step
// and command, Send Link, and the commands that mail a file they wrote.

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "ui/dialogs/MailDialogs.h"

#include <cstdint>

/// Which mail system the profile's "Mail" section names: Simple MAPI unless
/// "MAPI" is 0 and "SMI" is not.
enum class MailSystemKind : int32_t { kSimpleMAPI = 1, kSMI = 2 };
MailSystemKind GetMailSystemKind();

/// Errors of mail sending besides 0: the user cancelled in the mail client.
constexpr int32_t kMailUserCancel = 1;
/// The mail client failed or there is none.
constexpr int32_t kMailClientFailed = -1;

/// Sends one message straight to the SMTP server of the preferences when they
/// name one (`showDialog`: the program's compose window first), else hands it
/// to the default mail client. The recipient texts may each
/// hold several addresses separated by ";" or ","; an attachment is sent when
/// the path ends in a file name. `showDialog` lets the client show the message
/// before it goes. The error is 0 once the client took the message, 1 when the
/// user cancelled there and -1 for any failure, a missing client included,
/// whatever mail system the profile names. Nothing is shown here.
void SendMailViaMAPI(Quarn::DBError& error, const Quarn::unistring& to, const Quarn::unistring& cc,
                     const Quarn::unistring& bcc, const Quarn::unistring& subject, const Quarn::unistring& body,
                     const Quarn::unistring& attachmentPath, bool showDialog);

namespace Quarn {
class OVWindowModel;
}

/// The Specify File list of the Send Mail options' attachment (a platform
/// path, in and out), relative lines starting beside the database file; false
/// when cancelled.
bool ChooseAttachmentList(Quarn::unistring& path, const Quarn::UniversalPath& filePath);

/// The Send Mail command's options, kept while the program runs.
MailOptions& GetSessionMailOptions();

/// Sends mail for the window's record: with `showDialog` the send-mail
/// options dialog comes first (Cancel: kUserCancel, nothing sent); the
/// options' calculations are worked out for the record, then the message goes
/// straight to the SMTP server of the SMTP options or, through a mailto:
/// address, to the desktop's mail program. A message that cannot go is never
/// reported as sent: the user is told why, and the error is kMailClientFailed.
Quarn::DBError SendRecordMail(Quarn::OVWindowModel& window, MailOptions& options, bool showDialog);
