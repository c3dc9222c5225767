#pragma once

// The quick find bar of the browse status toolbar: the search field, a button
// for the file's recent searches and a clear button. The field's text is the
// status model's quick find text; Enter runs the quick find command.

#include "commands/status/StatusToolbars.h"

#include <cstdint>

class DocWindowStatusModel;

class CQuickFindDialogBase : public CStatusNavDialog {
public:
    static constexpr int kRecentButton = 400;
    static constexpr int kSearchField = 401;
    static constexpr int kClearButton = 402;
    static constexpr int kFieldLimit = 1024;
    static constexpr uint32_t kQuickFindCommand = 49330;
    /// The menu's commands: the heading (never enabled), clearing the list,
    /// and the recent texts from the oldest.
    static constexpr uint32_t kHeadingCommand = 49325;
    static constexpr uint32_t kClearRecentCommand = 51331;
    static constexpr uint32_t kFirstRecentCommand = 51332;
    static constexpr uint32_t kLastRecentCommand = 51342;

    explicit CQuickFindDialogBase(UINT templateId) : CStatusNavDialog(templateId) {}
    ~CQuickFindDialogBase() override;

    /// Keeps the model and enables the bar by whether quick find is available;
    /// the field's text stays as it is.
    virtual void Update(DocWindowStatusModel& model);
    /// The field takes the keyboard with its whole text selected.
    void FocusSearchField();
    /// Builds the recent-searches menu and shows it below the bar.
    void ShowRecentSearches();
    /// The menu last shown; none before.
    HMENU GetRecentMenu() const { return mRecentMenu; }
    bool IsClearButtonShown() const { return mClearShown; }
    /// Places the controls in a bar this high; the width they take.
    int LayoutControls(int height);

    BOOL OnInitDialog() override;
    /// Enter: runs the quick find when the field holds more than blanks.
    void OnOK() override;
    /// Escape: empties the field.
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    /// Tab leaves the field for the window; Up and Down open the recent
    /// searches while there are any.
    BOOL PreTranslateMessage(MSG* message) override;

private:
    void OnFieldChanged();
    void Clear();
    void ChooseRecent(int64_t index);
    void ShowClearButton(bool show);
    void RunQuickFind();
    DocWindowStatusModel* mModel{nullptr};
    bool mEnabled{true};
    bool mClearShown{false};
    HMENU mRecentMenu{nullptr};
};

class CBrowseQuickFindDialog : public CQuickFindDialogBase {
public:
    static constexpr UINT kTemplate = 11090;
    CBrowseQuickFindDialog() : CQuickFindDialogBase(kTemplate) {}
};
