#pragma once

#include "ui/dialogs/DialogControls.h"

#include <cstdint>
#include <optional>
#include <vector>

class XWndView;

/// A drop-down list whose items each carry a key, so that a dialog fills it
/// with texts and selects and reads an item by its key, not its place.
class ByIDItemMenu : public COVPopupCtl {
public:
    ~ByIDItemMenu() override;

    /// Empties the keys and the items.
    void ClearKeyedItems();
    /// Adds an item with its key at the end.
    void AppendKeyedItem(int32_t key, const Quarn::unistring& text);
    /// Selects the first item with the key; when none has it (or the list is
    /// empty) the selection stays as it was.
    void SelectByKey(int32_t key);
    /// The key of the selected item; none when nothing keyed is selected.
    std::optional<int32_t> GetSelectedKey() const;

private:
    std::vector<int32_t> mKeys;
};

/// The dialog's item as a keyed drop-down list, made one when it is not yet;
/// none when the item is missing.
ByIDItemMenu* AttachByIDItemMenu(XWndView& view, int item);
