#pragma once

#include "basekit/unistring.h"
#include "bridgekit/InteropWindow.h"

#include <cstdint>

/// What the list message box asks of its model: a title, a message, the
/// items to pick from, the picked ones, and its two buttons' texts and states.
class IGenericListMessageBoxModelWrapper {
public:
    virtual ~IGenericListMessageBoxModelWrapper() = default;
    virtual Quarn::unistring GetTitle() const = 0;
    virtual Quarn::unistring GetMessage() const = 0;
    virtual int32_t IsSelectable() const = 0;
    virtual int32_t GetItemCount() const = 0;
    virtual Quarn::unistring GetItemText(int32_t index) const = 0;
    virtual bool IsValidIndex(int32_t index) const = 0;
    virtual void SelectAll() = 0;
    virtual void ClearSelection() = 0;
    virtual void AddToSelection(int32_t index) = 0;
    virtual Quarn::unistring GetSecondButton(bool& enabled) const = 0;
    virtual Quarn::unistring GetFirstButton(bool& enabled) const = 0;
    virtual bool HasFirstButton() const = 0;
};

/// Bridgekit's list message box: the model's message (100) over the list of
/// its items (101), OK (1, the default, enabled while a row is picked in a
/// list whose rows may be picked) and the model's two buttons: the first (2)
/// closes the window without a pick, the second (3) ends it with its own
/// answer; a button without a text is not shown. OK, or a double click on a
/// row, hands the picked row to the model as its selection.
class GenericListMessageBoxInteropWindow : public InteropWindow {
public:
    static constexpr UINT kTemplate = 1530;
    enum : int { kMessageItem = 100, kListItem = 101, kFirstButton = 2, kSecondButton = 3 };

    explicit GenericListMessageBoxInteropWindow(IGenericListMessageBoxModelWrapper* model)
        : InteropWindow(kTemplate), mModel(model) {}

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowButton(int id, const Quarn::unistring& text, bool enabled);
    void EnableOK();

    IGenericListMessageBoxModelWrapper* mModel{nullptr};
};
