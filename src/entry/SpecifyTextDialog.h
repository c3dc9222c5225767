#pragma once

#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>

class ActiveObject;

/// The other-value row's dialog (template 5042): the field's text, typed
/// freely and entered as the field's choice on OK. It opens only once the
/// record may be written.
class CSpecifyTextDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5042;
    static constexpr int kTextItem = 100;
    /// The most characters the text takes.
    static constexpr uint32_t kTextLimit = 30000;

    explicit CSpecifyTextDlog(ActiveObject& object);

    /// 2 at once, with the error reported, when the record cannot be written.
    int DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    /// The text as it was entered on OK.
    const Quarn::unistring& GetText() const { return mText; }

private:
    ActiveObject& mObject;
    Quarn::unistring mText;
};

/// Runs the dialog for the active object; its result.
int RunSpecifyTextDialog(ActiveObject& object);
