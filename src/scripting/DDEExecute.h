#pragma once

// Commands sent to another program, as the Send DDE Execute step sends them:
// a method call on the session bus. The service is the program's bus name,
// the topic the object the command is for, and the command the one text of
// the call.

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"

#include <cstdint>

/// How long a command waits for the program's answer.
constexpr int kExecuteTimeoutMilliseconds = 10000;

/// The answers of SendDDEExecute besides 0.
constexpr int32_t kExecuteBadName = 4;       // the service or topic names nothing a bus can carry
constexpr int32_t kExecuteNoBus = 5;         // no session bus to send on
constexpr int32_t kExecuteTimedOut = 0x4005; // the program did not answer in time
constexpr int32_t kExecuteNotProcessed = 0x4009; // the program refused the command
constexpr int32_t kExecuteNoConversation = 0x400A; // no program owns the service's name

/// Sends the command to the service, on the topic's object: the topic text
/// when it is not empty, else the topic file's path (either made an object
/// path). Each command goes over a connection of its own. 0 when the program
/// took it, else one of the answers above.
int32_t SendDDEExecute(const Quarn::unistring& service, const Quarn::unistring& topic,
                       const Quarn::UniversalPath& topicFile, const Quarn::unistring& command,
                       int timeoutMilliseconds = kExecuteTimeoutMilliseconds);
