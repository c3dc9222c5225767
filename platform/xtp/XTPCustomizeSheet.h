#pragma once

// The toolkit's customisation sheet: the pages on which the user changes the
// command bars. The program fills the Commands page with categories of controls.

#include "win/AfxDialog.h"

#include <memory>
#include <string>
#include <vector>

class CXTPCommandBars;
class CXTPControls;

/// The Commands page: named categories, each a list of controls the user may
/// drag onto a bar.
class CXTPCustomizeCommandsPage : public CPropertyPage {
public:
    struct Category {
        std::u16string name;
        std::shared_ptr<CXTPControls> controls;
    };

    /// Inserts an empty category at `position` (outside the list: appended); its controls.
    CXTPControls* InsertCategory(int position, const std::u16string& name);
    const std::vector<Category>& GetCategories() const { return mCategories; }

private:
    std::vector<Category> mCategories;
};

/// The sheet, made for the command bars of one frame.
class CXTPCustomizeSheet : public CPropertySheet {
public:
    /// The sheet's context menu of the bars (its command ids) as the toolkit
    /// first makes it.
    static constexpr int kContextMenuItemCount = 8;

    explicit CXTPCustomizeSheet(CXTPCommandBars* commandBars, CWnd* parent = nullptr);
    ~CXTPCustomizeSheet() override;

    CXTPCommandBars* GetCommandBars() const { return mCommandBars; }
    CXTPCustomizeCommandsPage* GetCommandsPage() { return &mCommandsPage; }
    /// The context menu the sheet shows over a bar's control while customising.
    std::vector<UINT>& GetContextMenu() { return mContextMenu; }

private:
    CXTPCommandBars* mCommandBars;
    CXTPCustomizeCommandsPage mCommandsPage;
    std::vector<UINT> mContextMenu;
};
