#pragma once

#include "ui/dialogs/COVAlertDialog.h"

namespace Quarn {
class OVWindowModel;
}

/// The question whether a file made with another language's formats shows
/// its numbers, dates and times in this computer's formats: button 1 says yes.
class CUseSystemFormatsDlog : public COVAlertDialog {
public:
    static constexpr UINT kTemplate = 2123;
    /// The file's name is cut to this many characters in the question.
    static constexpr size_t kShownNameLength = 70;

    explicit CUseSystemFormatsDlog(Quarn::OVWindowModel& window);
    BOOL OnInitDialog() override;

private:
    Quarn::OVWindowModel& mWindow;
};
