#pragma once

// The record, request and page navigation bars of the status toolbars: a
// paging button each way, the number, a slider, the count and the sort state.

#include "commands/status/StatusToolbars.h"
#include "ui/dialogs/DialogControls.h"

#include <cstdint>
#include <string>

class DocWindowStatusModel;

namespace StatusNavigation {

/// The found share of all records in percent, computed in double: in float a
/// found set one short of 2^24 or more records reads 100.
double FoundPercent(int64_t found, int64_t total);
/// The whole percentage the found-set button shows: rounded up, but a share
/// short of all stays below 100; without a found set 0 for an empty table and
/// -1 otherwise.
int32_t FoundPercentage(bool hasFoundSet, double percent, int64_t total);
/// The image of the found-set button for a percentage.
int32_t FoundSetImage(int32_t percentage);
/// The text with every full-width digit made the ASCII digit of its value.
std::u16string AsciiDigits(std::u16string text);

/// The slider keeps 32 bits: past that range its positions stand for records
/// proportionally, so its maximum stays within it.
constexpr int64_t kSliderRange = 0x7FFFFFFF;
int32_t SliderMaximum(int64_t count);
int32_t PositionToSlider(int64_t position, int64_t count);
int64_t SliderToPosition(int32_t slider, int64_t count);
/// Where a click in the slider's channel moves: the nearest position to the
/// click, and one step towards the click when that is where the bar is now.
int64_t ChannelClickTarget(double clicked, int64_t current);

} // namespace StatusNavigation

/// The common part of the three navigation bars. Everything shown comes from
/// the status model at each `Update`; the moves go back through it.
class CNavDialogBase : public CStatusNavDialog, public IDrawnControl {
public:
    static constexpr int kFirstButton = 300;
    static constexpr int kSecondButton = 301;
    static constexpr int kCountText = 302;
    static constexpr int kStatusText = 303;
    static constexpr int kNumberEdit = 305;
    static constexpr int kSlider = 306;
    static constexpr int kLabelText = 308;

    CNavDialogBase(UINT templateId, uint32_t firstCommand, uint32_t secondCommand)
        : CStatusNavDialog(templateId), mFirstCommand(firstCommand), mSecondCommand(secondCommand) {}

    /// Reads the bar's state from the model again; nothing without a window.
    virtual void Update(DocWindowStatusModel& model);
    int64_t GetNumber() const { return mNumber; }
    int64_t GetCount() const { return mCount; }
    const std::u16string& GetCountText() const { return mCountText; }
    const std::u16string& GetStatusText() const { return mStatusText; }
    const std::u16string& GetLabelText() const { return mLabelText; }

    /// Enter in the number: goes to the number typed, in ASCII or full-width digits.
    void OnOK() override;
    /// Escape in the number: the number shown again.
    void OnCancel() override;
    /// A slider notification: `clicked` is where a channel click fell, in
    /// positions of the found set. A channel click sets the slider and holds the
    /// mouse for the bar; the notification that follows moves while a window
    /// holds the mouse.
    void OnSliderScroll(UINT code, double clicked = 0);
    void OnPagingButton(int item);
    /// Gives the number the keyboard with its whole text selected.
    void FocusNumberEdit();
    /// Places the bar's controls side by side in a bar this high; the width they take.
    int LayoutControls(int height);
    /// The slider, the paging buttons and the number's loss of the keyboard.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    /// The toolbar's face, as the window the bar lies in makes it, behind the
    /// bar's controls.
    void DrawFace(IGraphics& g, const RECT& bounds) const override;

protected:
    void UpdateCommon(DocWindowStatusModel& model);
    /// Where the cursor lies along the slider's channel, in positions.
    double CursorPosition() const;
    /// Members to the controls.
    void ShowMembers();
    void FocusParentFrame();
    void ShowCaptions();
    DocWindowStatusModel* mModel{nullptr};
    std::u16string mCountText;
    std::u16string mStatusText;
    std::u16string mLabelText;
    int64_t mNumber{0};
    int64_t mCount{0};
    int32_t mSliderPosition{0};
    uint32_t mFirstCommand;
    uint32_t mSecondCommand;
};

class CBrowseNavDialog : public CNavDialogBase {
public:
    static constexpr UINT kTemplate = 11077;
    static constexpr int kFoundSetButton = 307;
    CBrowseNavDialog() : CNavDialogBase(kTemplate, 49250, 49249) {}
    void Update(DocWindowStatusModel& model) override;
    int32_t GetFoundSetImage() const { return mFoundSetImage; }

private:
    int32_t mFoundSetImage{6221};
};

class CFindNavDialog : public CNavDialogBase {
public:
    static constexpr UINT kTemplate = 11078;
    CFindNavDialog() : CNavDialogBase(kTemplate, 50226, 50225) {}
    void Update(DocWindowStatusModel& model) override;
};

class CPreviewNavDialog : public CNavDialogBase {
public:
    static constexpr UINT kTemplate = 11079;
    CPreviewNavDialog() : CNavDialogBase(kTemplate, 49250, 49249) {}
    void Update(DocWindowStatusModel& model) override;
};
