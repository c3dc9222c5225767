#pragma once

#include "dbcore/KTKey.h"

#include <cstdint>
#include <vector>

class DSDocWindow;

/// The per-window registry through which changes reach the layout-object views
/// as numbered view messages. A document window has two: one for browse, find
/// and layout mode and one for preview and printing.
///
/// Layouts are not drawn yet, so no object has a view and therefore no proxy:
/// messages meant for an object's proxies are kept in a log, so that what the
/// window asked for can be seen.
class LayoutObjectRenderProxyManager {
public:
    static constexpr uint64_t kNullViewID = 0;
    /// View messages: redisplay, bounds changed, new frame.
    static constexpr uint64_t kRedisplayMessage = 10001;
    static constexpr uint64_t kBoundsChangedMessage = 10004;
    static constexpr uint64_t kNewFrameMessage = 10008;

    struct LoggedMessage {
        Quarn::KTSerialKey<9> objectKey;
        uint64_t message{0};
        bool posted{false};
    };

    explicit LayoutObjectRenderProxyManager(DSDocWindow* window = nullptr) : mWindow(window) {}
    virtual ~LayoutObjectRenderProxyManager() = default;
    LayoutObjectRenderProxyManager(const LayoutObjectRenderProxyManager&) = delete;
    LayoutObjectRenderProxyManager& operator=(const LayoutObjectRenderProxyManager&) = delete;

    DSDocWindow* GetWindow() const { return mWindow; }

    /// The id of the view that shows the object with that data key for that
    /// record; the null view id when there is none.
    uint64_t FindViewIDOfObject(const Quarn::KTAbstractKey& dataKey, const Quarn::KTAbstractKey& rowKey) const;

    /// Sends the message to every proxy of the object at once.
    void SendMessageToObjectProxies(const Quarn::KTAbstractKey& objectKey, uint64_t message);
    /// Posts the message to every proxy of the object for a later pass.
    void PostMessageToObjectProxies(const Quarn::KTAbstractKey& objectKey, uint64_t message);
    /// Gives the object the style of its state for the record again.
    void RestyleObjectForRecord(const Quarn::KTAbstractKey& objectKey, const Quarn::KTAbstractKey& recordKey);

    const std::vector<LoggedMessage>& GetMessageLog() const { return mLog; }
    void ClearMessageLog() { mLog.clear(); }

private:
    DSDocWindow* mWindow;
    std::vector<LoggedMessage> mLog;
};
