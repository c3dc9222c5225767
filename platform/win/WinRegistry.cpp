/*
 * Maps Win32 registry calls onto the registry store. A handle stands for a key path and an access
 * mask; the table of open handles is shared by the whole process and guarded by its mutex, while
 * the predefined roots are worked out from their number. A typical call checks its pointers,
 * resolves the handle, checks the access, calls the store and then copies the result out. Store
 * errors are passed on unchanged.
 */
#include "win/WinRegistry.h"

#include "win/RegistryStore.h"

#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>

using Quarn::unistring;
using Win::RegistryStore;

namespace {

// A handle keeps the key's path, not a link to the stored key. It therefore stays open when the
// key is deleted, and later calls give whatever the store answers for that path.
struct OpenKey {
    RegistryStore::KeyPath path;
    REGSAM access{0};
};

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<uintptr_t, OpenKey> keys;
    uintptr_t next{0x1000}; // far below the predefined roots; never reused
};

// Made at the first call, so that registry calls during static initialization find a finished
// table.
HandleTable& Handles() {
    static HandleTable table;
    return table;
}

constexpr uintptr_t kFirstRoot = 0x80000000u;

// The key and the access of a handle; false for a handle that is not open.
bool Resolve(HKEY key, OpenKey& out) {
    const auto value = reinterpret_cast<uintptr_t>(key);
    if (value >= kFirstRoot && value < kFirstRoot + RegistryStore::kRootCount) {
        // The offset from kFirstRoot is the Root value itself, so the order of Root must follow
        // the order of the predefined handles.
        out.path = {static_cast<RegistryStore::Root>(value - kFirstRoot), {}};
        out.access = KEY_ALL_ACCESS;
        return true;
    }
    HandleTable& table = Handles();
    std::lock_guard guard(table.mutex);
    const auto it = table.keys.find(value);
    if (it == table.keys.end()) return false;
    // Copied under the lock: the caller goes on without it, and another thread may close the
    // handle meanwhile.
    out = it->second;
    return true;
}

// Values go up by 4: 0x1000, 0x1004, 0x1008. As none comes back, a closed handle cannot come to
// mean another key.
HKEY NewHandle(OpenKey key) {
    HandleTable& table = Handles();
    std::lock_guard guard(table.mutex);
    const uintptr_t value = table.next;
    table.next += 4;
    table.keys.emplace(value, std::move(key));
    return reinterpret_cast<HKEY>(value);
}

// Splits a key path on "\". A trailing "\" is allowed; a leading one or an empty
// name between two is not.
bool SplitPath(LPCWSTR path, std::vector<unistring>& names) {
    names.clear();
    // No path means the key itself: success with no names.
    if (!path || !*path) return true;
    std::u16string_view rest(path);
    if (rest.back() == u'\\') rest.remove_suffix(1);
    for (;;) {
        const size_t at = rest.find(u'\\');
        // Without a further "\" at is npos and the name is the rest. "a\b\" gives "a" and "b"; "\"
        // alone leaves an empty name and fails.
        const std::u16string_view name = rest.substr(0, at);
        if (name.empty()) return false;
        names.emplace_back(name);
        if (at == std::u16string_view::npos) return true;
        rest.remove_prefix(at + 1);
    }
}

// A null name and an empty one mean the same: the key's default value.
unistring NameOf(LPCWSTR name) {
    return name ? unistring(std::u16string_view(name)) : unistring();
}

// Copies a name with its NUL into a buffer of *length characters, Win32's way.
LONG CopyName(const unistring& name, LPWSTR buffer, LPDWORD length) {
    // On entry *length is the room with the NUL, on success the name's length without it. "abc"
    // needs 4: given 3, the call fails and sets 4; given 4, it copies and sets 3.
    if (*length < name.size() + 1) {
        *length = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
    buffer[name.size()] = u'\0';
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Copies value data into a buffer of *size bytes, Win32's way.
LONG CopyData(const std::vector<BYTE>& bytes, LPBYTE data, LPDWORD size) {
    // Without a size pointer the caller wants no data, perhaps only the type. Callers refuse a
    // buffer without a size before they come here.
    if (!size) return ERROR_SUCCESS;
    const auto needed = static_cast<DWORD>(bytes.size());
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // The bytes go out as stored, with no NUL added. An empty value skips memcpy, as its vector
    // may have no storage to point to.
    if (data && needed) std::memcpy(data, bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

} // namespace

// The requested access is recorded in the new handle and tested by later calls; the access of the
// handle it starts from is not looked at. Once result is known to be valid it is cleared, so a
// failed open leaves a null handle.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
    std::vector<unistring> names;
    if (!SplitPath(subKey, names)) return ERROR_BAD_PATHNAME;
    if (const LONG r = RegistryStore::Get().OpenKey(base.path, names); r != ERROR_SUCCESS) return r;
    // The new path is the base's names followed by the new ones: "b\c" opened from "a" gives "a",
    // "b", "c". An empty subKey gives a second handle to the same key.
    base.path.names.insert(base.path.names.end(), names.begin(), names.end());
    *result = NewHandle({std::move(base.path), access});
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition) {
    if (!result || !subKey) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
    std::vector<unistring> names;
    if (!SplitPath(subKey, names)) return ERROR_BAD_PATHNAME;
    RegistryStore& store = RegistryStore::Get();
    bool created = false;
    // Opening comes first, so a key that exists needs no KEY_CREATE_SUB_KEY on the base handle.
    // After a successful open, created stays false and the disposition says the key was there.
    if (store.OpenKey(base.path, names) != ERROR_SUCCESS) {
        if (!(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        if (const LONG r = store.CreateKey(base.path, names, &created); r != ERROR_SUCCESS) return r;
    }
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    base.path.names.insert(base.path.names.end(), names.begin(), names.end());
    *result = NewHandle({std::move(base.path), access});
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    DWORD storedType = REG_NONE;
    std::vector<BYTE> bytes;
    if (const LONG r = RegistryStore::Get().QueryValue(open.path, NameOf(valueName), &storedType, &bytes);
        r != ERROR_SUCCESS)
        return r;
    // Set before the data is copied, so the caller learns the type even when the buffer is too
    // small or only the size was asked for.
    if (type) *type = storedType;
    return CopyData(bytes, data, dataSize);
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    if (!data && dataSize) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    // A null pointer gets here only with size 0, which makes an empty range and an empty value.
    std::vector<BYTE> bytes(data, data + dataSize);
    return RegistryStore::Get().SetValue(open.path, NameOf(valueName), type, std::move(bytes));
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    return RegistryStore::Get().DeleteValue(open.path, NameOf(valueName));
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    // SplitPath takes null for the key itself, so without this test a null subKey would ask for
    // the handle's own key to be deleted.
    if (!subKey) return ERROR_INVALID_PARAMETER;
    OpenKey base;
    if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
    std::vector<unistring> names;
    if (!SplitPath(subKey, names)) return ERROR_BAD_PATHNAME;
    return RegistryStore::Get().DeleteKey(base.path, names);
}

// No cursor is kept between calls: the index goes to the store each time, and the caller counts up
// until an error ends the list.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR keyClass,
                   LPDWORD classLength, PFILETIME lastWriteTime) {
    if (!name || !nameLength) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    unistring found;
    if (const LONG r = RegistryStore::Get().EnumKey(open.path, index, &found); r != ERROR_SUCCESS) return r;
    if (const LONG r = CopyName(found, name, nameLength); r != ERROR_SUCCESS) return r;
    if (keyClass && classLength && *classLength > 0) keyClass[0] = u'\0';
    if (classLength) *classLength = 0;
    if (lastWriteTime) *lastWriteTime = FILETIME();
    return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize) {
    if (!valueName || !valueNameLength || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    unistring found;
    DWORD storedType = REG_NONE;
    std::vector<BYTE> bytes;
    if (const LONG r = RegistryStore::Get().EnumValue(open.path, index, &found, &storedType, &bytes);
        r != ERROR_SUCCESS)
        return r;
    // The name is copied first; if it does not fit, type and data stay untouched. If only the data
    // does not fit, the name and its length are already written, so a retry must set
    // *valueNameLength to the full room again.
    if (const LONG r = CopyName(found, valueName, valueNameLength); r != ERROR_SUCCESS) return r;
    if (type) *type = storedType;
    return CopyData(bytes, data, dataSize);
}

// Roots are not in the table, so closing one succeeds and changes nothing. Closing another handle
// twice gives ERROR_INVALID_HANDLE the second time.
LONG RegCloseKey(HKEY key) {
    const auto value = reinterpret_cast<uintptr_t>(key);
    if (value >= kFirstRoot && value < kFirstRoot + RegistryStore::kRootCount) return ERROR_SUCCESS;
    HandleTable& table = Handles();
    std::lock_guard guard(table.mutex);
    return table.keys.erase(value) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Splitting each unit by hand fixes the byte order on every machine: "A" becomes 41 00 00 00, the
// last two bytes being the NUL.
std::vector<BYTE> RegTextBytes(const Quarn::unistring& text) {
    std::vector<BYTE> bytes;
    bytes.reserve(text.size() * 2 + 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

LONG RegOpenCurrentUser(REGSAM, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = HKEY_CURRENT_USER;
    return ERROR_SUCCESS;
}
