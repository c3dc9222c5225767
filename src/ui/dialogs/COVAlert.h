#pragma once

#include "basekit/unistring.h"

/// The one process-wide alert request: four parameter texts ^1 to ^4 for the
/// next alert's message.
class COVAlert {
public:
    static void SetParams(const Quarn::unistring& p1, const Quarn::unistring& p2, const Quarn::unistring& p3,
                          const Quarn::unistring& p4);
    static const Quarn::unistring& GetParam(int index);
    static void ClearParams();
    /// Shows an alert with the message (its ^1 to ^4 filled from the request) and
    /// empties the request; the button the user pressed.
    static int Show(int templateId, int kind, const Quarn::unistring& message);
};

/// Sets the four parameter texts of the next alert.
void SetAlertParams(const Quarn::unistring& p1, const Quarn::unistring& p2 = {}, const Quarn::unistring& p3 = {},
                    const Quarn::unistring& p4 = {});
