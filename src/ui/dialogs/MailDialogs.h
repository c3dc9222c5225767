#pragma once

// The send-mail options dialog and the SMTP options dialog. The send-mail
// options hold calculations (to, cc, bcc, subject, message) that the sender
// evaluates for the record; the SMTP options say where mail sent straight to
// a server goes. The server's password is never part of any options: it is
// kept for the running session only, in memory, and wiped when replaced.

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "ui/dialogs/COVDialog.h"

#include <array>
#include <cstdint>
#include <functional>

struct MailOptions {
    enum Field : int32_t { kTo, kCc, kBcc, kSubject, kMessage, kFieldCount };
    std::array<Quarn::unistring, kFieldCount> formulas;
    /// Straight to the SMTP server of the SMTP options, else through the desktop's mail program.
    bool viaSmtp{false};
    /// A file sent with the message (a platform path); empty for none.
    Quarn::unistring attachmentPath;
};

struct SmtpOptions {
    enum Security : int32_t { kNoSecurity = 0, kStartTLS = 1, kTLS = 2 };
    Quarn::unistring senderAddress;
    Quarn::unistring host;
    int32_t port{25};
    int32_t security{kStartTLS};
    /// Empty: the server takes mail without a login.
    Quarn::unistring account;

    /// The options kept in the preferences ("Mail" section); the password is not among them.
    static SmtpOptions Load();
    void Save() const;
};

/// The password of an account on a server for this session; none kept
/// between sessions. Set with an empty text forgets it.
class SmtpSessionPassword {
public:
    static Quarn::unistring Get(const Quarn::unistring& host, const Quarn::unistring& account);
    static void Set(const Quarn::unistring& host, const Quarn::unistring& account, const Quarn::unistring& password);
};

/// Checks a field's calculation; an error keeps the dialog open on that field.
using MailFormulaCheck = std::function<Quarn::DBError(const Quarn::unistring& formula)>;
/// Chooses the attachment (a platform path, in and out); false leaves it.
/// None: a plain file chooser.
using MailAttachmentChooser = std::function<bool(Quarn::unistring& path)>;

class CSendMailDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5810;
    enum : int {
        kClientItem = 101,
        kSmtpItem = 102,
        kSmtpOptionsItem = 103,
        kToItem = 105,
        kCcItem = 107,
        kBccItem = 109,
        kSubjectItem = 111,
        kMessageItem = 113,
        kAttachmentItem = 115,
        kChooseFileItem = 116,
        kClearFileItem = 117,
    };
    static constexpr int kFieldItems[MailOptions::kFieldCount] = {kToItem, kCcItem, kBccItem, kSubjectItem,
                                                                   kMessageItem};

    CSendMailDlog(MailOptions& options, MailFormulaCheck check, CWnd* parent = nullptr,
                  MailAttachmentChooser chooser = {});
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void ShowAttachment();

    MailOptions& mOptions;
    MailOptions mEdited;
    MailFormulaCheck mCheck;
    MailAttachmentChooser mChooser;
};

class CSmtpOptionsDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5811;
    enum : int {
        kSenderItem = 201,
        kHostItem = 203,
        kPortItem = 205,
        kSecurityItem = 207,
        kAccountItem = 209,
        kPasswordItem = 211,
        kNoteItem = 212,
    };

    explicit CSmtpOptionsDlog(SmtpOptions& options, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    SmtpOptions& mOptions;
};

/// A message as written, before it goes: the program's own compose window for
/// mail that goes straight to the SMTP server.
struct ComposedMail {
    Quarn::unistring to;
    Quarn::unistring cc;
    Quarn::unistring bcc;
    Quarn::unistring subject;
    Quarn::unistring body;
    /// Shown by name only; the file cannot be changed here.
    Quarn::unistring attachmentPath;
};

class CComposeMailDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5812;
    enum : int {
        kToItem = 301,
        kCcItem = 303,
        kBccItem = 305,
        kSubjectItem = 307,
        kBodyItem = 309,
        kAttachmentItem = 311,
    };
    explicit CComposeMailDlog(ComposedMail& mail, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    ComposedMail& mMail;
};

/// The send-mail options dialog on the options, which change only on OK; 1 for OK.
int RunSendMailDialog(MailOptions& options, MailFormulaCheck check, MailAttachmentChooser chooser = {});
/// The SMTP options dialog; the options and the session's password change only on OK.
int RunSMTPOptionsDialog(SmtpOptions& options);
