#pragma once

#include "win/AfxWnd.h"

/// Platkit's edit field of a dialog: an object that takes over an edit item's
/// window (SubclassWindow) to filter what is typed and to check the text when
/// the dialog's values are saved.
class XEditCtl : public CWnd {
public:
    /// Whether a typed character may go in; every character may here.
    virtual bool FilterChar(char16_t) { return true; }
    /// Whether the text is acceptable. A field that refuses its text has told the
    /// user why; the dialog then stays open with the focus on it.
    virtual bool Validate() { return true; }
};
