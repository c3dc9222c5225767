#pragma once

#include <functional>

/// The layout-mode views' manager of a window's selection. What dialogs need of
/// it: bringing its selection listener up to date before they run.
class SelectionViewManager {
public:
    void SetSelectionListener(std::function<void()> listener) { mListener = std::move(listener); }
    /// Calls the selection listener's update, when one is set.
    void UpdateSelectionListener() {
        if (mListener) mListener();
    }

private:
    std::function<void()> mListener;
};
