/*
 * Turns one command into a session bus call and the call's result into the numbers callers
 * compare. Texts go out as UTF-8 and the topic as an object path; a failure's reason goes to
 * stderr, since the returned number cannot carry it.
 */
#include "scripting/DDEExecute.h"

#include "sessionbus/SessionExecute.h"

#include <cstdio>

int32_t SendDDEExecute(const Quarn::unistring& service, const Quarn::unistring& topic,
                       const Quarn::UniversalPath& topicFile, const Quarn::unistring& command,
                       int timeoutMilliseconds) {
    const std::string topicText = topic.empty() ? topicFile.GetPlatformFormat() : topic.ToUTF8();
    std::string reason;
    const SessionBus::ExecuteResult result =
        SessionBus::SendExecute(service.ToUTF8(), SessionBus::ObjectPathForTopic(topicText), command.ToUTF8(),
                                timeoutMilliseconds, &reason);
    if (result != SessionBus::ExecuteResult::kDone && !reason.empty())
        std::fprintf(stderr, "orvel: the command to %s was not taken: %s\n", service.ToUTF8().c_str(),
                     reason.c_str());
    switch (result) {
    case SessionBus::ExecuteResult::kDone:
        return 0;
    case SessionBus::ExecuteResult::kNoBus:
        return kExecuteNoBus;
    case SessionBus::ExecuteResult::kBadName:
        return kExecuteBadName;
    case SessionBus::ExecuteResult::kNoService:
        return kExecuteNoConversation;
    case SessionBus::ExecuteResult::kTimedOut:
        return kExecuteTimedOut;
    case SessionBus::ExecuteResult::kRefused:
        break;
    }
    // Only a refusal breaks out of the switch to end here. With no default case, a compiler can
    // warn when a new result is left out.
    return kExecuteNotProcessed;
}
