#pragma once

#include "bridgekit/WPFCDialog.h"

class XModel;

/// Platkit's property sheet: the first option is the page it opens on, the
/// second the sheet's number; the options are kept as given.
class XPropertySheet : public WPFCPropertySheet {
public:
    XPropertySheet(const std::u16string& caption, XModel* model, CWnd* parent, int option1 = 0,
                   int option2 = 0, int option3 = 0)
        : WPFCPropertySheet(caption, parent, option1), mModel(model), mOptions{option1, option2, option3} {}

    XModel* GetModel() const { return mModel; }

protected:
    XModel* mModel{nullptr};
    int mOptions[3]{};
};
