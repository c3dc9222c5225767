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
    /// The refreshes, by what they read again. Each is counted until the status
    /// area's bars exist to show what they read.
    enum Refresh : uint8_t {
        kFull,
        kRecordState,
        kSecondPartial,
        kFormattingA,
        kFormattingB,
        kScriptPause,
        kRefreshKinds,
    };
    /// Reads everything the status area shows again.
    void FullRefresh() { Count(kFull); }
    void RecordStateRefresh() { Count(kRecordState); }
    void SecondPartialRefresh() { Count(kSecondPartial); }
    void FormattingRefreshA() { Count(kFormattingA); }
    void FormattingRefreshB() { Count(kFormattingB); }
    void ScriptPauseRefresh() { Count(kScriptPause); }
    int32_t GetFullRefreshCount() const { return mCounts[kFull]; }
    int32_t GetRefreshCount(Refresh kind) const { return mCounts[kind]; }

    /// The two states the window asks of its status model: whether the status
    /// area shows the window's own state (not a script's), and a value the
    /// status area was told.
    bool GetState() const { return mState; }
    void Notify(int32_t value) { mNotifiedValue = value; }
    int32_t GetNotifiedValue() const { return mNotifiedValue; }

private:
    void Count(Refresh kind) { ++mCounts[kind]; }

    OVDocWindow& mWindow;
    int32_t mCounts[kRefreshKinds]{};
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
    /// Whether a record-navigation command (49249 next, 49250 previous) can run
    /// in the window's found set now.
    bool IsCommandAvailable(uint32_t command) const;

private:
    OVDocWindow& mWindow;
    DocWindowStatusModel& mModel;
    int32_t mRefreshCount{0};
};
