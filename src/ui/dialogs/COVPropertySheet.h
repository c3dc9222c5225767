#pragma once

#include "platkit/XPropertySheet.h"

/// The program's property sheet: a modal run counts in sSheetModalCount.
class COVPropertySheet : public XPropertySheet {
public:
    COVPropertySheet(const std::u16string& caption, XModel* model = nullptr, CWnd* parent = nullptr,
                     int option1 = 0, int option2 = 0, int option3 = 0)
        : XPropertySheet(caption, model, parent, option1, option2, option3) {}

    int DoModal() override;
};
