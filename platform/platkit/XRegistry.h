#pragma once

#include "basekit/unistring.h"

#include <cstdint>

/// Platkit's registry object: the current user's values below a root key,
/// "Software\<company>\<application>\<version>\", grouped in sections. A
/// section is a key path below the root and may itself hold "\" ("Dialogs\5001");
/// the empty section is the root key. Texts are stored as REG_SZ and numbers as
/// REG_DWORD; a number also reads from a text that holds a decimal number.
/// Reading opens keys for reading only; writing creates the section's keys.
class XRegistry {
public:
    void SetRoot(const Quarn::unistring& company, const Quarn::unistring& application,
                 const Quarn::unistring& version);
    /// The root key path, ending in "\"; empty until SetRoot.
    const Quarn::unistring& GetRoot() const { return mRoot; }

    /// The stored text, or defaultValue when there is none; true when there is one.
    bool Read(const Quarn::unistring& section, const Quarn::unistring& name, Quarn::unistring& value,
              const Quarn::unistring& defaultValue = {}) const;
    /// The stored number, or defaultValue when there is none; true when there is one.
    bool Read(const Quarn::unistring& section, const Quarn::unistring& name, int32_t& value,
              int32_t defaultValue = 0) const;
    /// Whether the value is stored at all, whatever its type: a reader tells a
    /// missing value (its default, silently) from one it cannot use.
    bool Exists(const Quarn::unistring& section, const Quarn::unistring& name) const;
    bool Write(const Quarn::unistring& section, const Quarn::unistring& name, const Quarn::unistring& value);
    bool Write(const Quarn::unistring& section, const Quarn::unistring& name, int32_t value);

    /// Adds text to the end of a text value (made when missing), with a blank
    /// between it and what was there, so that texts handed over one after the
    /// other stay apart. Other processes see the old or the new text, never a
    /// mixture.
    bool Append(const Quarn::unistring& section, const Quarn::unistring& name, const Quarn::unistring& text);
    /// Reads a text value and deletes it in one step; false (and an empty text)
    /// when there was none or it could not be deleted.
    bool ReadAndClear(const Quarn::unistring& section, const Quarn::unistring& name, Quarn::unistring& value);

    bool DeleteValue(const Quarn::unistring& section, const Quarn::unistring& name);
    /// Removes the section's key with every key and value below it. The empty
    /// section removes nothing.
    bool DeleteSection(const Quarn::unistring& section);

private:
    Quarn::unistring KeyPath(const Quarn::unistring& section) const;

    Quarn::unistring mRoot;
};

/// The application's registry object, one per process.
XRegistry& XGetAppRegistry();
