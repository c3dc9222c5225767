#pragma once

#include "basekit/unistring.h"

#include <cstdint>

/// The one process-wide alert request: the parameter texts ^1 to ^4 and the
/// detail text of the next alert, and the focus choice of every alert after.
class COVAlert {
public:
    static void SetParams(const Quarn::unistring& p1, const Quarn::unistring& p2 = {},
                          const Quarn::unistring& p3 = {}, const Quarn::unistring& p4 = {});
    /// Parameter text 0 to 3 (^1 to ^4).
    static const Quarn::unistring& GetParam(int index);
    static void ClearParams();
    static void SetDetailText(const Quarn::unistring& text);
    static const Quarn::unistring& GetDetailText();
    /// Stays in force until it is set again; templates with a forced focus win.
    static void SetFocusItem(int flag, int item);
    static int GetFocusFlag();
    static int GetFocusItem();
    /// Shows the template's alert with the request's texts and empties them; the
    /// button number (1, 2, 3), or -1 when no window could be made.
    static int Show(int templateId, int alertKind);
};

/// Sets the four parameter texts of the next alert.
void SetAlertParams(const Quarn::unistring& p1, const Quarn::unistring& p2 = {},
                    const Quarn::unistring& p3 = {}, const Quarn::unistring& p4 = {});
