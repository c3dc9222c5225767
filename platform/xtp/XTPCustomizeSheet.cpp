#include "xtp/XTPCustomizeSheet.h"

#include "xtp/XTPCommandBars.h"

namespace {
// The toolkit's own commands of the context menu: reset, delete, name, default
// style, text only, image and text, begin a group, and the button appearance.
constexpr UINT kFirstContextCommand = 0xE600;
} // namespace

CXTPControls* CXTPCustomizeCommandsPage::InsertCategory(int position, const std::u16string& name) {
    Category category{name, std::make_shared<CXTPControls>()};
    CXTPControls* controls = category.controls.get();
    if (position < 0 || position > static_cast<int>(mCategories.size()))
        mCategories.push_back(std::move(category));
    else
        mCategories.insert(mCategories.begin() + position, std::move(category));
    return controls;
}

CXTPCustomizeSheet::CXTPCustomizeSheet(CXTPCommandBars* commandBars, CWnd* parent)
    : CPropertySheet(u"Customize", parent), mCommandBars(commandBars) {
    AddPage(&mCommandsPage);
    for (int i = 0; i < kContextMenuItemCount; ++i)
        mContextMenu.push_back(kFirstContextCommand + UINT(i));
}

CXTPCustomizeSheet::~CXTPCustomizeSheet() = default;
