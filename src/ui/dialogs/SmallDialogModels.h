#pragma once

// The models of small dialogs that hold little logic: the custom font size
// (Format > Size > Other...) and the list message box.

#include "basekit/unistring.h"
#include "bridgekit/GenericListMessageBoxInteropWindow.h"
#include "ui/dialogs/ModalDialogs.h"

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

/// A message with a list of items to pick from: a first button (present and
/// enabled when items may be picked) and a second one.
class GenericListMessageBoxModel : public IGenericListMessageBoxModelWrapper {
public:
    GenericListMessageBoxModel(Quarn::unistring title, Quarn::unistring message,
                               const std::vector<Quarn::unistring>* items)
        : mTitle(std::move(title)), mMessage(std::move(message)), mItems(items) {}

    Quarn::unistring GetTitle() const override { return mTitle; }
    Quarn::unistring GetMessage() const override { return mMessage; }
    int32_t IsSelectable() const override { return mSelectable; }
    void SetSelectable(int32_t selectable) { mSelectable = selectable; }
    int32_t GetItemCount() const override { return mItems ? int32_t(mItems->size()) : 0; }
    bool IsValidIndex(int32_t index) const override { return index >= 0 && index < GetItemCount(); }
    /// The item, or an empty text for an index outside the list.
    Quarn::unistring GetItemText(int32_t index) const override;
    const std::vector<Quarn::unistring>* GetItems() const { return mItems; }

    /// Every item, in order, in place of what was selected.
    void SelectAll() override;
    void ClearSelection() override { mSelection.clear(); }
    void AddToSelection(int32_t index) override { mSelection.push_back(index); }
    std::vector<int32_t> GetSelection() const { return mSelection; }

    Quarn::unistring GetSecondButton(bool& enabled) const override;
    Quarn::unistring GetFirstButton(bool& enabled) const override;
    bool HasFirstButton() const override { return mFirstPresent; }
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

/// The list message box as the program runs it.
class GenericListMessageBoxUI : public virtual ModalDialogUI {};

/// Its managed window run through the bridge over the caller's model.
class GenericListMessageBoxUIWrapperWin : public ModalDialogUIInteropWrapperWin, public GenericListMessageBoxUI {
public:
    explicit GenericListMessageBoxUIWrapperWin(IGenericListMessageBoxModelWrapper* model)
        : ModalDialogUIInteropWrapperWin(new GenericListMessageBoxInteropWindow(model)) {}
};

/// Shows the message and the items to pick one from, the first button
/// closing the window without a pick (its text 329/91). The picked item's
/// index, or -1 when the window was closed without one. `kind` is kept with
/// the model for the window.
int32_t ShowListMessageBox(const Quarn::unistring& title, const Quarn::unistring& message,
                           const std::vector<Quarn::unistring>& items, int32_t kind);
