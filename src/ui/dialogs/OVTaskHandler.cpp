/*
 * Shows long work to the user while it runs, first by a busy cursor and then by a progress window.
 * BeginTask picks a template and message by task id and stacks an entry; Continue, called
 * repeatedly by the work, polls for a cancel and refreshes the display at intervals; EndTask
 * removes the entry and, with the last one, closes the window. The top entry is the one displayed,
 * while the template stays that of the first entry that brought one. Counted tasks also hold
 * sModalBusyCount up, so every begin needs its end.
 */
#include "ui/dialogs/OVTaskHandler.h"

#include "basekit/Unicode.h"
#include "headless/Clock.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XResource.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ModalState.h"
#include "ui/dialogs/RunningScript.h"
#include "win/WinDisplay.h"

#include <algorithm>
#include <array>

using Quarn::Task;
using Quarn::unistring;

OVTaskHandler sDefaultTaskHandler;
Quarn::UniversalPath sCurrentTaskFile;
// Raised when a task 7 names its file and lowered when a task 7 ends, together with the path
// above.
bool sCurrentTaskFileSet = false;
bool sConsistencyCheckRunning = false;

namespace {

constexpr int64_t kPollIntervalMs = 500;
constexpr int64_t kUpdateIntervalMs = 750;
constexpr int kMessageItem = 5;
constexpr int kFirstRoleItem = 2;
constexpr int kLastRoleItem = 6;
// Bounds one poll, so that a steady stream of messages can't hold up the work.
constexpr int kMaxPolledMessages = 64;
constexpr int32_t kImmediateWindowTask = 183;

// Tasks that do not count as the program being busy.
constexpr std::array<int32_t, 5> kUncountedTasks{1297, 303, 2302, 304, 9};

// BeginTask and EndTask both ask this, so the id must not change in between or the busy count
// would drift.
bool IsCounted(int32_t id) {
    return std::find(kUncountedTasks.begin(), kUncountedTasks.end(), id) == kUncountedTasks.end();
}

// What a task below 1000 shows, by its id and the progress template already up
// (T). A row applies when its T matches, or always with kAnyT. The first
// matching row decides.
constexpr int32_t kAnyT = -1;
struct TaskRow {
    int32_t id;
    int32_t whenT;
    bool nameTakesText;
    uint16_t templateId;
    int16_t group; // 0: no message
    int16_t number;
    bool pushAlways; // entered on the stack even without template or message
};
// Task 4 with no template up takes 5038 and the caller's text as name; begun again under 5038 it
// brings only message 129/40. A task whose rows all want another T finds no row and gets no entry.
constexpr TaskRow kTaskRows[] = {
    {4, 0, true, 5038, 0, 0, false},
    {4, 5038, true, 0, 129, 40, false},
    {4, 14101, false, 0, 129, 36, false},
    {4, 14100, false, 0, 329, 816, false},
    {4, 14113, false, 14113, 0, 0, true},
    {147, 0, true, 5038, 0, 0, false},
    {147, 5038, true, 0, 129, 40, false},
    {147, 14101, false, 0, 129, 37, false},
    {147, 14100, false, 0, 329, 816, false},
    {147, 14113, false, 14113, 0, 0, true},
    {152, kAnyT, false, 0, 329, 817, false},
    {114, 0, false, 1295, 0, 0, false},
    {114, 5038, true, 0, 129, 39, false},
    {114, 14101, false, 0, 129, 38, false},
    {131, kAnyT, false, 1285, 329, 1685, false},
    {132, kAnyT, false, 1285, 329, 1686, false},
    {137, 0, false, 1283, 0, 0, false},
    {142, kAnyT, false, 0, 129, 1007, false},
    {150, kAnyT, true, 14100, 329, 815, false},
    {151, kAnyT, false, 0, 329, 816, false},
    {153, kAnyT, false, 0, 329, 818, false},
    {154, kAnyT, false, 0, 329, 819, false},
    {155, kAnyT, false, 0, 329, 820, false},
    {156, kAnyT, false, 0, 329, 821, false},
    {157, kAnyT, false, 0, 329, 822, false},
    {158, kAnyT, false, 0, 329, 823, false},
    {159, kAnyT, false, 0, 329, 824, false},
    {170, kAnyT, true, 14101, 329, 517, false},
    {171, kAnyT, false, 0, 129, 19, false},
    {172, kAnyT, false, 0, 129, 20, false},
    {175, kAnyT, false, 14112, 0, 0, false},
    {183, kAnyT, true, 14119, 329, 815, false},
    {302, kAnyT, false, 23023, 329, 1908, false},
    {6, 0, false, 1299, 329, 1684, false},
    {8, 0, false, 1293, 0, 0, false},
    {149, 0, false, 1293, 0, 0, false},
    {10, 0, true, 14116, 0, 0, false},
    {113, 0, false, 1294, 0, 0, false},
    {130, 0, false, 1280, 0, 0, false},
    {138, 0, false, 1284, 0, 0, false},
    {143, 0, false, 1286, 0, 0, false},
    {144, 0, false, 1287, 0, 0, false},
    {148, 0, false, 1289, 0, 0, false},
    {160, 0, false, 1282, 0, 0, false},
    {161, 0, false, 1288, 0, 0, false},
    {135, 0, true, 1290, 0, 0, false},
    {139, 0, false, 1281, 129, 1004, false},
    {140, 0, false, 1281, 129, 1003, false},
    {145, 0, false, 1292, 329, 2604, false},
    {301, 0, true, 1298, 329, 1573, false},
};

const TaskRow* FindRow(int32_t id, int32_t t) {
    for (const TaskRow& row : kTaskRows)
        if (row.id == id && (row.whenT == kAnyT || row.whenT == t)) return &row;
    return nullptr;
}

unistring Text(int16_t group, int16_t number) {
    return XGetResString(group, number);
}

// On the desktop the work's time is real time: the work keeps the program
// from waiting, where the clock would follow it, and moving the clock here
// would run what fell due in the middle of the work.
int64_t NowMs() {
    if (Win::IDisplay* display = Win::GetDisplay()) return display->GetElapsedMilliseconds();
    return Testing::Clock::GetMilliseconds();
}

// The divisor that brings a task's values into 32-bit range. An end of 100 gives 1; an end of
// 5,000,000,000 gives 2 + 1 = 3, and the scaled end is 1,666,666,666.
int64_t ScaleOf(const Task& task) {
    return task.GetEnd() / 0x7FFFFFFF + 1;
}

bool ScriptForbidsAbort() {
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    return runtime && runtime->IsRunning() && !runtime->AllowAbort();
}

// Tasks other than the one being begun or ended: the count includes it.
int OtherTaskCount() {
    return Quarn::TaskHandler::GetTaskCount() - 1;
}

} // namespace

unistring OVTaskHandler::GetMessage() const {
    return mEntries.empty() ? unistring() : mEntries.back().message;
}

// Answers 0 for a task that has no recorded begin.
int64_t OVTaskHandler::ElapsedMs(const Task& task) const {
    const auto it = mBeganMs.find(&task);
    return it == mBeganMs.end() ? 0 : NowMs() - it->second;
}

// Answers whether the task gets an entry on the stack, filling in its template and message. Some
// tasks act here and still answer false, such as task 5, which only retitles the cancel button.
bool OVTaskHandler::ChooseForTask(Task& task, const unistring* text, uint16_t& templateId,
                                  unistring& message) {
    const int32_t id = task.GetId();
    const int32_t t = mProgressTemplate;
    const bool hasText = text && !text->empty();
    auto takeName = [&] {
        if (hasText) mTaskName = *text;
    };
    if (id >= 1000) {
        takeName();
        templateId = static_cast<uint16_t>(id);
        // A window already open keeps its template, so only the name can change in it.
        if (mWindow) ApplyTaskName();
        if (id == 14114) message = Text(329, 1696);
        return true;
    }
    if (id == 5) {
        if (mWindow && mCancelItem) SetClassicItemTitle(mWindow, mCancelItem, Text(329, 114));
        return false;
    }
    // Task 11 counts only directly inside a single other task under template 14113.
    if (id == 11) {
        if (t != 14113 || OtherTaskCount() != 1) return false;
        templateId = 14113;
        return true;
    }
    // Inside 14100 this task adds a message only. With no template up it also publishes its file
    // for the rest of the program; under any other template, or without a text, it gets no entry.
    if (id == 7) {
        if (t == 14100) {
            message = Text(329, 817);
            return true;
        }
        if (t != 0 || !text) return false;
        Quarn::UniversalPath path;
        path.SetUserEntryFormat(*text);
        if (const unistring name = Text(151, 0); !name.empty()) path.SetName(name);
        sCurrentTaskFile = path;
        sCurrentTaskFileSet = true;
        if (sConsistencyCheckRunning) {
            templateId = 1299;
            message = Quarn::Unicode::ParamText(Text(329, 1690), path.GetName());
        } else {
            templateId = 1401;
            message = Text(329, 1689);
        }
        return true;
    }
    const TaskRow* row = FindRow(id, t);
    if (!row) return false;
    if (row->nameTakesText) takeName();
    templateId = row->templateId;
    // Task 4 without a name has nothing to show in its window.
    if (id == 4 && t == 0 && mTaskName.empty()) templateId = 0;
    if (row->group) message = Text(row->group, row->number);
    if ((id == 131 || id == 132) && hasText) message += Text(129, 1009) + *text + Text(129, 1010);
    return row->pushAlways || templateId != 0 || !message.empty();
}

void OVTaskHandler::BeginTask(Task& task, const unistring* text) {
    mBeganMs[&task] = NowMs();
    if (ScriptForbidsAbort()) task.SetAbortable(false);
    if (OtherTaskCount() == 0) {
        // A first task starts the intervals afresh, so the first poll and the
        // first update come one interval later.
        mLastPollMs = NowMs();
        mLastUpdateMs = NowMs();
        SetAborted(false);
    }
    // Counted before the choice below, which may return early: EndTask lowers the count whether or
    // not the task got an entry.
    if (IsCounted(task.GetId())) ++sModalBusyCount;

    uint16_t templateId = 0;
    unistring message;
    if (!ChooseForTask(task, text, templateId, message)) return;
    mEntries.push_back({message, &task, ScaleOf(task)});
    // A nested task's template is ignored while one is set, so the open window is not swapped
    // under the outer task.
    if (mProgressTemplate == 0) mProgressTemplate = templateId;
    // The entry stays on the stack even without a message; the one on display is then left as it
    // is.
    if (message.empty()) return;
    Update(false);
    ShowMessage(message);
}

void OVTaskHandler::SetTaskText(Task& task, const unistring* text) {
    if (!text || mEntries.empty()) return;
    unistring shown = *text;
    // Task 145 wraps the caller's text in a sentence of its own, and an empty text brings back the
    // message it began with.
    if (task.GetId() == 145)
        shown = text->empty() ? Text(329, 2604) : Quarn::Unicode::ParamText(Text(329, 2605), *text);
    // Keeping the text in the entry lets EndTask put it back after a nested task has shown its
    // own.
    if (mEntries.back().task == &task) mEntries.back().message = shown;
    if (mWindow) {
        ShowMessage(shown);
        ApplyTaskName();
    }
    Update(true);
}

// Tasks with entries must end innermost first: only the top entry is popped, and each entry holds
// a bare pointer to its task.
void OVTaskHandler::EndTask(Task& task) {
    if (!mEntries.empty() && mEntries.back().task == &task) {
        if (mEntries.size() == 1) {
            if (mWindow) {
                // Draws the final value while the window and the entry are both still there;
                // Update does nothing once either is gone.
                Update(true);
                CloseClassicDialog(mWindow);
                ForgetWindow();
            }
            mProgressTemplate = 0;
            mEntries.pop_back();
        } else {
            mEntries.pop_back();
            Update(true);
            // Under 14113 an outer task without a message leaves the last one standing; under
            // other templates the empty message clears it.
            if (mProgressTemplate != 14113 || !mEntries.back().message.empty())
                ShowMessage(mEntries.back().message);
        }
    }
    if (OtherTaskCount() == 0) {
        if (mBusyCursorShown) PopCursor();
        mBusyCursorShown = 0;
        // A name left over would pass to the next first task, and task 4 decides by an empty name
        // whether it gets a template.
        mTaskName.clear();
    } else if (task.GetId() == 5 && mWindow && mCancelItem) {
        SetClassicItemTitle(mWindow, mCancelItem, Text(329, 91));
        // A cancel during task 5 ends with it and does not carry over to the tasks around it.
        SetAborted(false);
    }
    if (IsCounted(task.GetId()) && sModalBusyCount > 0) --sModalBusyCount;
    if (task.GetId() == 7) {
        sCurrentTaskFile = Quarn::UniversalPath();
        sCurrentTaskFileSet = false;
    }
    // Tasks are keyed by address, which a later task may reuse.
    mBeganMs.erase(&task);
}

// Sets result only when the user asks to stop: false for an abortable task, true for one that must
// go on. The aborted mark is set in both cases.
void OVTaskHandler::PollUser(Task& task, bool& result) {
    bool stop = PollEscapeKey();
    for (int n = 0; n < kMaxPolledMessages && mWindow && !stop; ++n) {
        int item = 0;
        if (PollClassicDialogEvent(mWindow, item)) {
            // The second test matters when the window has no cancel button: item 0 would otherwise
            // equal the unset mCancelItem.
            if (item == mCancelItem && mCancelItem) stop = true;
            // Opening the task's file with the shell has no stand-in here.
            continue;
        }
        MSG msg;
        // The message is only looked at, so a quit stays in the queue for the loop that has to act
        // on it.
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) || msg.message == WM_QUIT) break;
    }
    if (!stop) return;
    SetAborted(true);
    result = !task.IsAbortable();
    // Makes the refresh in Continue due at once, so the cancel button goes without delay: at
    // 10,000 ms this stores 9,250, and the difference is the full 750.
    mLastUpdateMs = NowMs() - kUpdateIntervalMs;
}

bool OVTaskHandler::Continue(Task& task) {
    // Polling can run code that calls back in here; such a call answers true and leaves the
    // polling and drawing to the outer one.
    if (mInContinue) return true;
    mInContinue = true;
    bool result = Quarn::TaskHandler::Continue(task);
    const int64_t now = NowMs();
    if (now - mLastPollMs >= kPollIntervalMs) {
        mLastPollMs = now;
        PollUser(task, result);
    }
    // The clock and the last update are read afresh, since PollUser may have taken time and moved
    // the latter.
    if (NowMs() - mLastUpdateMs >= kUpdateIntervalMs) {
        mLastUpdateMs = NowMs();
        Task& shown = mEntries.empty() ? task : *mEntries.back().task;
        const int64_t seconds = ElapsedMs(shown) / 1000;
        // Whole seconds are compared, so 1,999 ms still counts as 1. The cursor is pushed once and
        // its kind is not changed afterwards; EndTask pops it by the same flag.
        if (!mBusyCursorShown && seconds >= mCursorDelaySeconds) {
            int kind = kWaitCursor;
            if (shown.IsAbortable() && !IsAborted())
                kind = kAbortableBusyCursor;
            else if (shown.GetId() == 2)
                kind = 5;
            else if (shown.GetId() == 3)
                kind = 7;
            PushCursor(kind);
            mBusyCursorShown = 1;
        }
        if (mProgressTemplate) {
            if (!mWindow && (seconds >= mWindowDelaySeconds || shown.GetId() == kImmediateWindowTask))
                ShowProgressWindow();
            Update(false);
        }
        AnimateBusyCursor();
    }
    mInContinue = false;
    return result;
}

void OVTaskHandler::ShowProgressWindow() {
    if (!mProgressTemplate || mWindow || mEntries.empty()) return;
    ApplyTaskName();
    Entry& inner = mEntries.back();
    // Taken again in case the task's end has changed since BeginTask; the bar's range and its
    // values must share one divisor.
    inner.scale = ScaleOf(*inner.task);
    mWindow = OpenClassicDialog(mProgressTemplate, kClassicProgressFlags);
    if (!mWindow) {
        // Without a template Continue does not try to open the window again at each refresh.
        mProgressTemplate = 0;
        return;
    }
    // Roles go by item type, not by number: the first user item is the bar, the first button
    // cancels, and an empty static text other than the message holds the count. The disabled bit
    // is masked off so that disabled items are recognised too.
    for (int item = kFirstRoleItem; item <= kLastRoleItem; ++item) {
        HWND itemWindow = nullptr;
        const int type = GetClassicItem(mWindow, item, &itemWindow) & ~kClassicItemDisabled;
        if (!itemWindow) continue;
        if (type == kClassicUserItem && !mProgressBarItem) {
            mProgressBarItem = static_cast<uint16_t>(item);
            SetupClassicProgressBar(mWindow, item, inner.task->GetInitial() / inner.scale,
                                    inner.task->GetEnd() / inner.scale);
        } else if (type == kClassicButton && !mCancelItem) {
            mCancelItem = static_cast<uint16_t>(item);
            if (ScriptForbidsAbort()) HideClassicItem(mWindow, item);
        } else if (type == kClassicButton && !mSecondItem) {
            mSecondItem = static_cast<uint16_t>(item);
        } else if (type == kClassicStaticText && item != kMessageItem && !mCountItem &&
                   GetClassicItemText(mWindow, item).empty()) {
            mCountItem = itemWindow;
        }
    }
    // Matches the button as the template shows it, so that the Update below hides it when the task
    // can't be aborted.
    mCancelEnabled = 1;
    if (mCancelItem) SetClassicCancelItem(mWindow, GetClassicDefaultItem(mWindow), mCancelItem);
    Update(true);
    if (!inner.message.empty()) SetClassicItemText(mWindow, kMessageItem, inner.message);
    ShowClassicDialog(mWindow);
    ::UpdateWindow(mWindow);
}

// Redraws only on a changed value unless forced. A new window needs the force, because the last
// shown value outlives the window before it.
void OVTaskHandler::Update(bool force) {
    if (!mWindow || mEntries.empty()) return;
    const Entry& inner = mEntries.back();
    const Task& task = *inner.task;
    const int64_t initial = task.GetInitial() / inner.scale;
    const int64_t end = task.GetEnd() / inner.scale;
    if (force || task.GetCurrent() != mLastShownValue) {
        mLastShownValue = task.GetCurrent();
        const int64_t scaled = task.GetCurrent() / inner.scale;
        if (mProgressBarItem) SetClassicProgressValue(mWindow, mProgressBarItem, scaled, initial, end);
        ShowCountText(task.GetCurrent(), task.GetInitial(), task.GetEnd(), scaled);
    } else if (task.GetEnd() == task.GetInitial() && mProgressBarItem) {
        SetClassicProgressValue(mWindow, mProgressBarItem, 0, 0, 0);
    }
    if (!mCancelItem) return;
    const uint8_t enabled = !IsAborted() && task.IsAbortable() ? 1 : 0;
    // Showing or hiding only on a change avoids touching the button at each refresh.
    if (enabled == mCancelEnabled) return;
    mCancelEnabled = enabled;
    if (enabled)
        ShowClassicItem(mWindow, mCancelItem);
    else
        HideClassicItem(mWindow, mCancelItem);
}

// Counts down when the range starts at 0 and shows the current value when there is a start but no
// separate end. At scale 1, start 0, end 200 and current 50 show 150; start 10, end 0 and current
// 12 show 12. A range with two different nonzero ends leaves the text alone.
void OVTaskHandler::ShowCountText(int64_t current, int64_t initial, int64_t end, int64_t scaled) {
    if (!mCountItem || !mWindow) return;
    const int item = static_cast<int>(::GetWindowLongPtrW(mCountItem, GWLP_ID));
    if (current == 0 && initial == 0 && end == 0) {
        // Here -2 stands for a blanked text and -1, set by ForgetWindow, for a window that has
        // shown nothing yet.
        if (mLastShownCount != -2) SetClassicItemText(mWindow, item, {});
        mLastShownCount = -2;
        return;
    }
    int64_t number = 0;
    if (initial == 0 && end != 0)
        number = end - scaled;
    else if (initial != 0 && (end == 0 || end == initial))
        number = scaled;
    else
        return;
    if (static_cast<int>(number) == mLastShownCount) return;
    mLastShownCount = static_cast<int>(number);
    SetClassicItemText(mWindow, item, unistring::FromNumber(number));
}

// A name may carry two parameters split by a carriage return; parts after the second are dropped.
void OVTaskHandler::ApplyTaskName() {
    const std::vector<unistring> parts = mTaskName.GetTokens(u'\r');
    if (parts.size() < 2)
        SetClassicParamText(mTaskName);
    else
        SetClassicParamText(parts[0], parts[1]);
}

void OVTaskHandler::ShowMessage(const unistring& message) {
    // Without a window nothing is lost: the entry keeps its message, and ShowProgressWindow puts
    // it up on opening.
    if (mWindow) SetClassicItemText(mWindow, kMessageItem, message);
}

// Only clears the members, so the caller closes the window first. The item numbers must return to
// 0, as ShowProgressWindow gives out a role only while it is unset.
void OVTaskHandler::ForgetWindow() {
    mWindow = nullptr;
    mCancelItem = 0;
    mSecondItem = 0;
    mCancelEnabled = 0;
    mProgressBarItem = 0;
    mCountItem = nullptr;
    mLastShownCount = -1;
}
