#pragma once

#include <cstdint>

class OVDocWindow;

/// The model of a document window's status area: what the record navigation,
/// the mode and layout pop-ups and the formatting bar show. The bars come with
/// the window's command bars; until then it keeps what was asked of it.
class DocWindowStatusModel {
public:
    explicit DocWindowStatusModel(OVDocWindow& window) : mWindow(window) {}
    DocWindowStatusModel(const DocWindowStatusModel&) = delete;
    DocWindowStatusModel& operator=(const DocWindowStatusModel&) = delete;

    OVDocWindow& GetWindow() const { return mWindow; }
    /// Reads everything the status area shows again.
    void FullRefresh() { ++mFullRefreshCount; }
    int32_t GetFullRefreshCount() const { return mFullRefreshCount; }

    /// The two states the window asks of its status model: whether the status
    /// area shows the window's own state (not a script's), and a value the
    /// status area was told.
    bool GetState() const { return mState; }
    void Notify(int32_t value) { mNotifiedValue = value; }
    int32_t GetNotifiedValue() const { return mNotifiedValue; }

private:
    OVDocWindow& mWindow;
    int32_t mFullRefreshCount{0};
    bool mState{false};
    int32_t mNotifiedValue{0};
};

/// The controller of a document window's status area.
class DocWindowStatusController {
public:
    DocWindowStatusController(OVDocWindow& window, DocWindowStatusModel& model) : mWindow(window), mModel(model) {}
    DocWindowStatusController(const DocWindowStatusController&) = delete;
    DocWindowStatusController& operator=(const DocWindowStatusController&) = delete;

    OVDocWindow& GetWindow() const { return mWindow; }
    DocWindowStatusModel& GetModel() const { return mModel; }
    void Refresh() { ++mRefreshCount; }
    int32_t GetRefreshCount() const { return mRefreshCount; }

private:
    OVDocWindow& mWindow;
    DocWindowStatusModel& mModel;
    int32_t mRefreshCount{0};
};
