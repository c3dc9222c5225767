#pragma once

#include "basekit/unistring.h"
#include "win/WinUser.h"

#include <cstdint>

// The program's own small dialog manager: dialogs are resource templates whose
// items carry an item type (the first character of the item's text in the
// template), items are addressed by number, four global parameter texts replace
// ^1 to ^4, hidden items are moved out of sight, and a modal loop returns the
// number of the item the user hit. It carries the task progress windows and a
// simple typed alert.

/// Item types; kClassicItemDisabled is added to the type of a disabled item.
enum ClassicItemType : int {
    kClassicUserItem = 0,
    kClassicButton = 4,
    kClassicCheckBox = 5,
    kClassicRadioButton = 6,
    kClassicControl = 7,
    kClassicStaticText = 8,
    kClassicEditText = 16,
    kClassicItemDisabled = 128,
};

/// Open flags.
enum ClassicOpenFlag : uint32_t {
    kClassicKeepCursor = 1,
    kClassicKeepVerticalPlace = 4,
    kClassicFirstItemDefault = 8,
    kClassicNoRaise = 16,
    kClassicNoTemplateId = 32,
};
constexpr uint32_t kClassicProgressFlags = 51;
constexpr uint32_t kClassicAlertFlags = 40;

/// The item number a modal pass gives while no item was hit.
constexpr int kClassicNoItem = 17229;
/// Hidden items are moved this far to the right.
constexpr int kClassicHiddenOffset = 8000;

/// The classic resource-dialog layer: started with the instance, shut down on exit.
void StartClassicDialogs();
void ShutdownClassicDialogs();
bool AreClassicDialogsStarted();
/// The window a print progress window disabled while it is up, or none.
void SetModalDisabledWindow(HWND window);
HWND GetModalDisabledWindow();
/// True while a classic dialog or a print progress window is up.
bool IsClassicDialogUp();
/// The classic modal depth: every modal dialog, sheet and alert raises it while it runs.
void EnterClassicModal();
void LeaveClassicModal();
int GetClassicModalDepth();

/// Saves the classic modal depth and sets it to 0 for a section; restores it at the end.
class ClassicModalDepthSaver {
public:
    ClassicModalDepthSaver();
    ~ClassicModalDepthSaver();
    ClassicModalDepthSaver(const ClassicModalDepthSaver&) = delete;
    ClassicModalDepthSaver& operator=(const ClassicModalDepthSaver&) = delete;

private:
    int mSavedDepth{0};
};

/// The application-active bit, kept by the main frame's activation handling.
void SetClassicAppActive(bool active);
/// For mouse clicks on a document frame: false when no classic dialog is open;
/// otherwise, while the application is inactive and the left button is down, the
/// main window comes to the top and the click is refused (result -2).
bool FilterClickForClassicDialog(LRESULT& result);

/// Makes the template's dialog without showing it; null when it cannot be made.
HWND OpenClassicDialog(uint16_t templateId, uint32_t flags);
void ShowClassicDialog(HWND dialog);
/// Closes the front classic dialog and clears the holder.
void CloseClassicDialog(HWND& dialog);
HWND GetFrontClassicDialog();
int GetClassicDialogCount();

/// Runs until an item is hit (0 when the user item asked to be drawn); a null
/// window gives item 1. Waits for messages: an open dialog costs no time. A
/// dialog cancelled meanwhile (CancelClassicDialogs) gives its cancel item,
/// or its default item when it has none, each time it is run again.
void ClassicModalDialog(HWND dialog, int& item);
/// Cancels every classic dialog that is open: the window they stand over is
/// going, so each ends as its user's Cancel would end it.
void CancelClassicDialogs();
/// Handles one waiting message without waiting; true when an item was hit.
/// False when no message is waiting (a quit request is left in place).
bool PollClassicDialogEvent(HWND dialog, int& item);
/// A typed alert (0 stop, 1 note, 2 caution); the item that ended it.
int RunClassicAlert(uint16_t templateId, int alertType);

/// The item's type (with kClassicItemDisabled when disabled), window and
/// rectangle; -1 and null for a missing item.
int GetClassicItem(HWND dialog, int item, HWND* itemWindow = nullptr, RECT* rect = nullptr);
void SetClassicItemText(HWND dialog, int item, const Quarn::unistring& text);
/// The text, at most the item's maximum length; "&" removed from buttons.
Quarn::unistring GetClassicItemText(HWND dialog, int item);
void SetClassicItemTitle(HWND dialog, int item, const Quarn::unistring& title);
void HideClassicItem(HWND dialog, int item);
void ShowClassicItem(HWND dialog, int item);
void SetClassicCancelItem(HWND dialog, int defaultItem, int cancelItem);
/// The dialog stays up after refusing what was entered (an alert said why):
/// the user answers it again, and a run script's next answer goes to it.
void AskClassicDialogAgain(HWND dialog);
int GetClassicDefaultItem(HWND dialog);
int GetClassicCancelItem(HWND dialog);
/// Sets the maximum length of an edit item (default 32760). Typing beyond it is
/// refused with error 3951; a longer text fails the check on leaving the item.
void SetClassicItemMaxLength(HWND dialog, int item, int maxLength);
/// The whole numbers an edit item must hold when the user leaves it.
void SetClassicItemIntegerRange(HWND dialog, int item, int64_t minimum, int64_t maximum);
/// The numbers an edit item must hold when the user leaves it, read to `decimals`
/// places (16 outside 0 to 18); the maximum is met within a relative 1e-15.
void SetClassicItemRealRange(HWND dialog, int item, double minimum, double maximum, int decimals);
/// Whether edit items check their text when the user leaves them (on at start).
/// A number outside its range is reported with error 3351, a text longer than
/// its item takes with error 3951, and the item keeps the keyboard; leaving for
/// the cancel item, or while the program is in the background, checks nothing.
void SetClassicValidation(bool on);

/// A progress bar over a user item; the range is halved until it fits 16 bits.
void SetupClassicProgressBar(HWND dialog, int item, int64_t minimum, int64_t maximum);
/// Equal minimum and maximum show activity without a position.
void SetClassicProgressValue(HWND dialog, int item, int64_t value, int64_t minimum, int64_t maximum);
/// What a progress bar shows, in its 16-bit range.
struct ClassicProgressState {
    int value{0};
    int minimum{0};
    int maximum{0};
    int shift{0}; // how many halvings fitted the range into 16 bits
    bool activityOnly{false};
};
bool GetClassicProgressState(HWND dialog, int item, ClassicProgressState& state);

void SetClassicParamText(const Quarn::unistring& p1, const Quarn::unistring& p2 = {},
                         const Quarn::unistring& p3 = {}, const Quarn::unistring& p4 = {});
