#pragma once

// The models of small dialogs that hold little logic: the custom font size
// (Format > Size > Other...) and the list message box.

#include "basekit/unistring.h"

#include <cstdint>
#include <vector>

/// The size asked for in Format > Size > Other...: 1 to 500 points. The
/// caller's size changes only on Apply.
class CustomFontSizeModel {
public:
    static constexpr int32_t kSmallest = 1, kLargest = 500;
    static constexpr int32_t kOutOfRangeError = 3351;

    explicit CustomFontSizeModel(int32_t* size) : mSize(size), mEdited(size ? *size : kSmallest) {}

    int32_t GetSize() const { return mEdited; }
    /// A size outside 1 to 500 is refused with the alert naming both bounds,
    /// and the edited size stays; false then.
    bool SetSize(int32_t size);
    void Apply() const {
        if (mSize) *mSize = mEdited;
    }

private:
    int32_t* mSize;
    int32_t mEdited;
};

/// A message with a list of items to pick from: a first button (OK, present
/// and enabled when items may be picked) and a second one.
class GenericListMessageBoxModel {
public:
    GenericListMessageBoxModel(Quarn::unistring title, Quarn::unistring message,
                               const std::vector<Quarn::unistring>* items)
        : mTitle(std::move(title)), mMessage(std::move(message)), mItems(items) {}

    const Quarn::unistring& GetTitle() const { return mTitle; }
    const Quarn::unistring& GetMessage() const { return mMessage; }
    int32_t IsSelectable() const { return mSelectable; }
    void SetSelectable(int32_t selectable) { mSelectable = selectable; }
    int32_t GetItemCount() const { return mItems ? int32_t(mItems->size()) : 0; }
    bool IsValidIndex(int32_t index) const { return index >= 0 && index < GetItemCount(); }
    /// The item, or an empty text for an index outside the list.
    Quarn::unistring GetItemText(int32_t index) const;
    const std::vector<Quarn::unistring>* GetItems() const { return mItems; }

    /// Every item, in order, in place of what was selected.
    void SelectAll();
    void ClearSelection() { mSelection.clear(); }
    void AddToSelection(int32_t index) { mSelection.push_back(index); }
    std::vector<int32_t> GetSelection() const { return mSelection; }

    Quarn::unistring GetSecondButton(bool& enabled) const;
    Quarn::unistring GetFirstButton(bool& enabled) const;
    bool HasFirstButton() const { return mFirstPresent; }
    void SetSecondButton(const Quarn::unistring& text, bool enabled);
    /// The first button's text; enabled-when-selectable counts only when present.
    void SetFirstButton(const Quarn::unistring& text, bool enabledWhenSelectable, bool present);
    void SetKind(int32_t kind) { mKind = kind; }
    int32_t GetKind() const { return mKind; }

private:
    Quarn::unistring mTitle;
    Quarn::unistring mMessage;
    const std::vector<Quarn::unistring>* mItems;
    int32_t mSelectable{1};
    std::vector<int32_t> mSelection;
    int32_t mSecondEnabled{1};
    Quarn::unistring mSecondText;
    bool mFirstPresent{false};
    bool mFirstEnabledWhenSelectable{false};
    Quarn::unistring mFirstText;
    int32_t mKind{0};
};
