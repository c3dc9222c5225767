/*
 * Stores and fetches texts and numbers below a root key of HKEY_CURRENT_USER. Public calls turn a
 * section into a full key path with KeyPath, open or create that key through OpenedKey, and pass
 * raw value bytes through helpers that convert and check them. The root path is the only state
 * kept between calls, so SetRoot has to run before sections resolve below the application's key.
 * Operations that take several registry steps hold a Win::RegistryStore::Transaction until they
 * return.
 */
#include "platkit/XRegistry.h"

#include "win/RegistryStore.h"
#include "win/WinRegistry.h"

#include <vector>

using Quarn::unistring;

namespace {

// An open key that closes itself.
class OpenedKey {
public:
    // One object serves one Open or Create: a second call would overwrite mKey without closing the
    // first handle.
    OpenedKey() = default;
    ~OpenedKey() {
        if (mKey) RegCloseKey(mKey);
    }
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;

    bool Open(const unistring& path, REGSAM access) {
        return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &mKey) == ERROR_SUCCESS;
    }
    bool Create(const unistring& path) {
        return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_ALL_ACCESS, nullptr, &mKey, nullptr) == ERROR_SUCCESS;
    }
    HKEY Get() const { return mKey; }

private:
    HKEY mKey{nullptr};
};

// The type and bytes of a value; false when it is not there.
bool QueryBytes(HKEY key, const unistring& name, DWORD& type, std::vector<BYTE>& bytes) {
    // The first query passes no buffer and only learns the size. The value can change before the
    // second query, hence the loop.
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    for (;;) {
        bytes.resize(size);
        const LONG r = RegQueryValueExW(key, name.c_str(), nullptr, &type, bytes.data(), &size);
        if (r == ERROR_SUCCESS) {
            // The successful call stores the real length in size, which is smaller than the buffer
            // if the value shrank in between.
            bytes.resize(size);
            return true;
        }
        if (r != ERROR_MORE_DATA) // it grew meanwhile: try again with its new size
            return false;
    }
}

// A REG_SZ value's text: up to its first NUL.
bool TextOf(DWORD type, const std::vector<BYTE>& bytes, unistring& text) {
    if (type != REG_SZ) return false;
    text.clear();
    // Two bytes make one UTF-16 unit, low byte first: 41 00 gives "A". An odd last byte is
    // ignored, and a text without a closing NUL ends with its bytes.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (c == u'\0') break;
        text.push_back(c);
    }
    return true;
}

// Parses an optional minus and decimal digits only; blanks or a plus sign make it fail. On failure
// value stays untouched, which the numeric Read needs to keep its default.
bool NumberOf(const unistring& text, int32_t& value) {
    // A lone "-" is not taken as a sign, so the digit check below rejects it.
    size_t at = text.size() > 1 && text[0] == u'-' ? 1 : 0;
    // At most ten digits, leading zeros included, keep n far inside int64_t; the range check after
    // the loop then refuses 2147483648 but accepts -2147483648.
    if (at == text.size() || text.size() - at > 10) return false;
    int64_t n = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < u'0' || text[at] > u'9') return false;
        n = n * 10 + (text[at] - u'0');
    }
    n = text[0] == u'-' ? -n : n;
    if (n < INT32_MIN || n > INT32_MAX) return false;
    value = static_cast<int32_t>(n);
    return true;
}

bool SetBytes(const unistring& path, const unistring& name, DWORD type, const std::vector<BYTE>& bytes) {
    OpenedKey key;
    return key.Create(path) && RegSetValueExW(key.Get(), name.c_str(), 0, type, bytes.data(),
                                              static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

// Deletes the key `name` below `parent` after everything below it.
bool DeleteTree(HKEY parent, const unistring& name) {
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
        std::vector<WCHAR> buffer(256);
        for (;;) {
            DWORD length = static_cast<DWORD>(buffer.size());
            // Index 0 every time, because deleting a subkey moves the remaining ones down; a
            // counting index would skip some.
            const LONG r = RegEnumKeyExW(key, 0, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
            if (r == ERROR_MORE_DATA) {
                buffer.resize(length);
                continue;
            }
            // Ends when no subkey is left or one could not be deleted. In the second case
            // RegDeleteKeyW below fails too, since it refuses a key that still has subkeys, and
            // the failure reaches the caller.
            if (r != ERROR_SUCCESS || !DeleteTree(key, unistring(buffer.data(), length))) break;
        }
        RegCloseKey(key);
    }
    return RegDeleteKeyW(parent, name.c_str()) == ERROR_SUCCESS;
}

} // namespace

void XRegistry::SetRoot(const unistring& company, const unistring& application, const unistring& version) {
    mRoot = u"Software\\";
    for (const unistring* part : {&company, &application, &version}) {
        // An empty part is left out together with its separator, so "A", "" and "2" give
        // "Software\A\2\".
        if (!part->empty()) mRoot += *part + u"\\";
    }
}

// Joins root and section name by name, dropping empty names, so leading, trailing or doubled
// backslashes do not matter: "Software\A\" and "\Dialogs\\5001" give "Software\A\Dialogs\5001".
unistring XRegistry::KeyPath(const unistring& section) const {
    unistring path;
    for (const unistring* part : {&mRoot, &section}) {
        for (const unistring& name : part->GetTokens(u'\\')) {
            if (name.empty()) continue;
            if (!path.empty()) path += u"\\";
            path += name;
        }
    }
    return path;
}

bool XRegistry::Read(const unistring& section, const unistring& name, unistring& value,
                     const unistring& defaultValue) const {
    OpenedKey key;
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    unistring text;
    const bool found = key.Open(KeyPath(section), KEY_READ) && QueryBytes(key.Get(), name, type, bytes) &&
                       TextOf(type, bytes, text);
    value = found ? text : defaultValue;
    return found;
}

bool XRegistry::Read(const unistring& section, const unistring& name, int32_t& value,
                     int32_t defaultValue) const {
    // Set first, so that every failing path below leaves the default in place.
    value = defaultValue;
    OpenedKey key;
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    if (!key.Open(KeyPath(section), KEY_READ) || !QueryBytes(key.Get(), name, type, bytes)) return false;
    if (type == REG_DWORD && bytes.size() == 4) {
        // The top byte is widened to unsigned before the shift, because shifting 0x80 or more by
        // 24 would not fit an int. FE FF FF FF reads as -2.
        value =
            static_cast<int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t(bytes[3]) << 24));
        return true;
    }
    unistring text;
    return TextOf(type, bytes, text) && NumberOf(text, value);
}

bool XRegistry::Exists(const unistring& section, const unistring& name) const {
    OpenedKey key;
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    return key.Open(KeyPath(section), KEY_READ) && QueryBytes(key.Get(), name, type, bytes);
}

bool XRegistry::Write(const unistring& section, const unistring& name, const unistring& value) {
    return SetBytes(KeyPath(section), name, REG_SZ, RegTextBytes(value));
}

bool XRegistry::Write(const unistring& section, const unistring& name, int32_t value) {
    // Going through unsigned makes the shifts well defined for negative numbers; the bytes go out
    // lowest first, the order the numeric Read expects.
    const auto n = static_cast<uint32_t>(value);
    return SetBytes(KeyPath(section), name, REG_DWORD, {BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)});
}

bool XRegistry::Append(const unistring& section, const unistring& name, const unistring& text) {
    // Covers the read and the write together, so that no text added in between is lost.
    Win::RegistryStore::Transaction transaction;
    unistring value;
    if (Read(section, name, value) && !value.empty()) value += u" ";
    return Write(section, name, value + text);
}

bool XRegistry::ReadAndClear(const unistring& section, const unistring& name, unistring& value) {
    Win::RegistryStore::Transaction transaction;
    if (!Read(section, name, value)) return false;
    // A text that stays in the store must not be taken twice.
    if (DeleteValue(section, name)) return true;
    value.clear();
    return false;
}

bool XRegistry::DeleteValue(const unistring& section, const unistring& name) {
    OpenedKey key;
    return key.Open(KeyPath(section), KEY_ALL_ACCESS) &&
           RegDeleteValueW(key.Get(), name.c_str()) == ERROR_SUCCESS;
}

bool XRegistry::DeleteSection(const unistring& section) {
    const unistring path = KeyPath(section);
    // Compares normalized paths, so a section made only of backslashes is refused like the empty
    // one.
    if (path == KeyPath({})) return false;
    // DeleteTree needs an open parent and a single key name: "Software\A\Dialogs\5001" splits into
    // "Software\A\Dialogs" and "5001".
    const size_t split = path.rfind(u'\\');
    const unistring parentPath = split == unistring::npos ? unistring() : unistring(path.substr(0, split));
    const unistring name = split == unistring::npos ? path : unistring(path.substr(split + 1));
    Win::RegistryStore::Transaction transaction;
    OpenedKey parent;
    return parent.Open(parentPath, KEY_ALL_ACCESS) && DeleteTree(parent.Get(), name);
}

XRegistry& XGetAppRegistry() {
    static XRegistry registry;
    return registry;
}
