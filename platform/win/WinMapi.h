#pragma once

// Simple MAPI: handing one message to the user's default mail client. No mail
// client is installed on this machine, so the library that would carry
// MAPISendMail is missing (LoadMapiSendMail answers none); a mail client can
// be put in its place through SetMailClient.

#include "win/WinUser.h"

#include <cstdint>
#include <string>
#include <vector>

using LHANDLE = uintptr_t;
using FLAGS = ULONG;
using LPSTR = char*;
using ULONG_PTR = uintptr_t;

// MAPISendMail's flags.
constexpr FLAGS MAPI_LOGON_UI = 0x1;
constexpr FLAGS MAPI_DIALOG = 0x8;

// MAPISendMail's results.
constexpr ULONG SUCCESS_SUCCESS = 0;
constexpr ULONG MAPI_USER_ABORT = 1;
constexpr ULONG MAPI_E_FAILURE = 2;
constexpr ULONG MAPI_E_NOT_SUPPORTED = 26;

// Recipient classes.
constexpr ULONG MAPI_TO = 1;
constexpr ULONG MAPI_CC = 2;
constexpr ULONG MAPI_BCC = 3;

struct MapiRecipDesc {
    ULONG ulReserved{0};
    ULONG ulRecipClass{0};
    LPSTR lpszName{nullptr};
    LPSTR lpszAddress{nullptr};
    ULONG ulEIDSize{0};
    void* lpEntryID{nullptr};
};

struct MapiFileDesc {
    ULONG ulReserved{0};
    ULONG flFlags{0};
    ULONG nPosition{0};
    LPSTR lpszPathName{nullptr};
    LPSTR lpszFileName{nullptr};
    void* lpFileType{nullptr};
};

struct MapiMessage {
    ULONG ulReserved{0};
    LPSTR lpszSubject{nullptr};
    LPSTR lpszNoteText{nullptr};
    LPSTR lpszMessageType{nullptr};
    LPSTR lpszDateReceived{nullptr};
    LPSTR lpszConversationID{nullptr};
    FLAGS flFlags{0};
    MapiRecipDesc* lpOriginator{nullptr};
    ULONG nRecipCount{0};
    MapiRecipDesc* lpRecips{nullptr};
    ULONG nFileCount{0};
    MapiFileDesc* lpFiles{nullptr};
};

using LPMAPISENDMAIL = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, MapiMessage* message, FLAGS flags,
                                 ULONG reserved);

/// The library's MAPISendMail; none while no mail client is installed.
LPMAPISENDMAIL LoadMapiSendMail();

namespace Win {
/// The default mail client: what it answers is MAPISendMail's result.
class MailClient {
public:
    virtual ~MailClient() = default;
    virtual ULONG SendMail(ULONG_PTR uiParam, const MapiMessage& message, FLAGS flags) = 0;
};
/// Installs the mail client (not owned; none removes it).
void SetMailClient(MailClient* client);
} // namespace Win
