#pragma once

#include "basekit/Task.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "win/WinUser.h"

#include <cstdint>
#include <deque>
#include <map>

/// The program's task handler: turns long operations into feedback and lets the
/// user abort them. After a second a busy cursor, after two a progress window
/// (a classic dialog chosen by task id) with a message, a bar, a count and a
/// Cancel button. Continue may be called at any rate: the queue is polled every
/// 500 ms (Escape or Cancel abort an abortable task) and the window refreshed
/// every 750 ms. One instance is the UI thread's default handler.
class OVTaskHandler : public Quarn::TaskHandler {
public:
    OVTaskHandler() = default;

    void BeginTask(Quarn::Task& task, const Quarn::unistring* text) override;
    void SetTaskText(Quarn::Task& task, const Quarn::unistring* text) override;
    void EndTask(Quarn::Task& task) override;
    bool Continue(Quarn::Task& task) override;
    virtual void ShowProgressWindow();
    virtual void ApplyTaskName();
    virtual void ShowCountText(int64_t current, int64_t initial, int64_t end, int64_t scaled);

    void SetCursorDelay(int seconds) { mCursorDelaySeconds = seconds; }
    /// 0 makes the progress window appear at the first update.
    void SetWindowDelay(int seconds) { mWindowDelaySeconds = seconds; }

    HWND GetProgressWindow() const { return mWindow; }
    uint16_t GetProgressTemplate() const { return mProgressTemplate; }
    uint16_t GetCancelItem() const { return mCancelItem; }
    uint16_t GetSecondButtonItem() const { return mSecondItem; }
    uint16_t GetProgressBarItem() const { return mProgressBarItem; }
    HWND GetCountItem() const { return mCountItem; }
    bool IsBusyCursorShown() const { return mBusyCursorShown != 0; }
    const Quarn::unistring& GetTaskName() const { return mTaskName; }
    /// The innermost task's message; empty without tasks.
    Quarn::unistring GetMessage() const;

private:
    struct Entry {
        Quarn::unistring message;
        Quarn::Task* task{nullptr};
        int64_t scale{1};
    };

    void Update(bool force);
    void ShowMessage(const Quarn::unistring& message);
    bool ChooseForTask(Quarn::Task& task, const Quarn::unistring* text, uint16_t& templateId,
                       Quarn::unistring& message);
    void PollUser(Quarn::Task& task, bool& result);
    int64_t ElapsedMs(const Quarn::Task& task) const;
    void ForgetWindow();

    int64_t mLastUpdateMs{0};
    HWND mWindow{nullptr};
    bool mAllowAnimation{true};
    uint16_t mProgressTemplate{0};
    uint16_t mCancelItem{0};
    uint16_t mSecondItem{0};
    uint16_t mProgressBarItem{0};
    uint8_t mBusyCursorShown{0};
    uint8_t mCancelEnabled{0};
    HWND mCountItem{nullptr};
    int64_t mLastShownValue{0};
    int mLastShownCount{-1};
    int mCursorDelaySeconds{1};
    int mWindowDelaySeconds{2};
    int64_t mLastPollMs{0};
    std::deque<Entry> mEntries;
    Quarn::unistring mTaskName;
    bool mInContinue{false};
    // When each running task began; elapsed times are read on the one clock.
    std::map<const Quarn::Task*, int64_t> mBeganMs;
};

/// The process-wide handler that the application installs at start-up.
extern OVTaskHandler sDefaultTaskHandler;

/// The file a task works on (set for the open and recover tasks), and whether it is set.
extern Quarn::UniversalPath sCurrentTaskFile;
extern bool sCurrentTaskFileSet;
/// Set by the consistency-check command while it checks a file.
extern bool sConsistencyCheckRunning;
