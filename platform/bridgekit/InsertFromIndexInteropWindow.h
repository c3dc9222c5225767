#pragma once

#include "basekit/unistring.h"
#include "bridgekit/InteropWindow.h"

#include <cstdint>
#include <vector>

/// What the Insert from Index window asks of its model: the values of the
/// edited field's index, the languages the index may be ordered in, whether
/// it lists whole values or words, and the insertion of the chosen value.
class InsertFromIndexModel {
public:
    virtual ~InsertFromIndexModel() = default;
    virtual int32_t GetItemCount() = 0;
    virtual void GetItemText(int32_t index, Quarn::unistring& text) = 0;
    /// The texts from `first` while below `end` (-1: to the last) and the count.
    virtual void GetItems(std::vector<Quarn::unistring>& items, int32_t first, int32_t end) = 0;
    virtual int32_t GetLanguageCount() = 0;
    virtual int32_t GetSelectedLanguage() = 0;
    virtual void GetLanguageName(int32_t index, Quarn::unistring& name) = 0;
    virtual void GetLanguages(std::vector<Quarn::unistring>& names, int32_t& selected) = 0;
    virtual bool SetByValue(bool byValue) = 0;
    /// The language at the menu index (from 0) orders the list.
    virtual bool SetLanguage(int32_t menuIndex) = 0;
    virtual bool InsertValue(int32_t index) = 0;
    virtual void GetTextState(bool& hasActiveText, bool& readOnly) = 0;
    virtual void GetFieldInfo(bool& byValue, bool& isText, bool& indexable, bool& currentIndexPresent,
                              bool& otherIndexPresent) = 0;
    virtual bool RememberMode() = 0;
};

/// Bridgekit's Insert from Index window: the list of values (100), what it
/// shows (101: whole values or words, for a text field), the language the
/// list is ordered in (102). OK inserts the picked value; nothing picked, or
/// a value the field would not take, keeps the window up.
class InsertFromIndexInteropWindow : public InteropWindow {
public:
    static constexpr UINT kTemplate = 1529;
    enum : int { kValueList = 100, kModePopup = 101, kLanguagePopup = 102 };

    explicit InsertFromIndexInteropWindow(InsertFromIndexModel* model)
        : InteropWindow(kTemplate), mModel(model) {}

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillValues();

    InsertFromIndexModel* mModel{nullptr};
};
