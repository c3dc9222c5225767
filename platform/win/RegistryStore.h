#pragma once

#include "basekit/unistring.h"
#include "win/WinTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Win {

/// The registry behind the Reg* calls: one tree of keys with typed values under
/// each predefined root, kept in one file of the user's configuration folder.
///
/// Folder: the one given to SetFolder, else $OV_CONFIG_HOME, else
/// $XDG_CONFIG_HOME/orvel, else ~/.config/orvel. File: "registry.txt" there, a
/// readable text (see RegistryStore.cpp) that is rewritten whole on every change:
/// temporary file, fsync, rename, so a crash leaves the old or the new store and
/// never half of one. A line that cannot be read (and the values under a key line
/// that cannot) is left out with a message on stderr; the rest is kept, the store
/// as it was is copied aside ("registry.txt.damaged", then "-2", ...) and written
/// again without it. A file that is no store at all, that is not a regular file
/// (a pipe, a device, a folder) or that is larger than any store the program
/// writes is renamed aside the same way, and the registry starts empty. Reading takes time in proportion to
/// the store's size.
///
/// Several processes of one user share the store (a second instance hands its
/// command line over through it): changes are made under a lock file, and every
/// call first reloads the file when another process has replaced it.
///
/// Key and value names compare without regard to case and keep the case they
/// were created with. Subkeys enumerate in name order, values in creation order.
class RegistryStore {
public:
    enum Root : int { kClassesRoot, kCurrentUser, kLocalMachine, kUsers, kRootCount };

    struct KeyPath {
        Root root{kCurrentUser};
        std::vector<Quarn::unistring> names;
    };

    static RegistryStore& Get();

    /// Points the store at another folder (tests use a temporary one); an empty
    /// text goes back to the default. What was loaded is forgotten.
    void SetFolder(const std::string& folder);
    std::string GetFolder() const;
    std::string GetFilePath() const;

    /// Holds the store for this thread and the lock file against other processes,
    /// so that a read and the write that depends on it happen as one step.
    class Transaction {
    public:
        Transaction();
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
    };

    // Each takes the key of an open handle and, where it applies, a path below it.
    // ERROR_KEY_DELETED when the handle's key is gone, ERROR_FILE_NOT_FOUND when
    // the key or value below it is missing, ERROR_REGISTRY_IO_FAILED when a change
    // could not be written (the change is then undone).
    LONG OpenKey(const KeyPath& key, const std::vector<Quarn::unistring>& subkey);
    LONG CreateKey(const KeyPath& key, const std::vector<Quarn::unistring>& subkey, bool* created);
    /// Refuses (ERROR_ACCESS_DENIED) a key that still has subkeys, and a root.
    LONG DeleteKey(const KeyPath& key, const std::vector<Quarn::unistring>& subkey);
    LONG QueryValue(const KeyPath& key, const Quarn::unistring& name, DWORD* type, std::vector<BYTE>* data);
    LONG SetValue(const KeyPath& key, const Quarn::unistring& name, DWORD type, std::vector<BYTE> data);
    LONG DeleteValue(const KeyPath& key, const Quarn::unistring& name);
    /// ERROR_NO_MORE_ITEMS past the last one.
    LONG EnumKey(const KeyPath& key, DWORD index, Quarn::unistring* name);
    LONG EnumValue(const KeyPath& key, DWORD index, Quarn::unistring* name, DWORD* type,
                   std::vector<BYTE>* data);

    /// The tree as held in memory.
    struct Value {
        Quarn::unistring name;
        DWORD type{REG_NONE};
        std::vector<BYTE> data;
    };
    struct Key {
        Quarn::unistring name;
        std::vector<Value> values;
        /// Where each value stands in `values`, by folded name: a look-up
        /// costs the same however many values the key holds.
        std::unordered_map<std::u16string, size_t> valueAt;
        std::map<Quarn::unistring, std::unique_ptr<Key>> subkeys; // by folded name
    };
    /// A line of the store that was left out as it was read, and why.
    struct DroppedLine {
        int number{0};
        std::string problem;
    };
    /// Names as they are compared: each UTF-16 unit case-folded.
    static Quarn::unistring Fold(const Quarn::unistring& name);

private:
    RegistryStore() = default;

    struct FileStamp {
        bool exists{false};
        uint64_t device{0};
        uint64_t inode{0};
        int64_t size{0};
        int64_t modifiedNs{0};
        bool operator==(const FileStamp&) const = default;
    };

    void Lock();
    void Unlock();
    void Refresh();
    void Load();
    /// Takes the lock on the file as it was read; false, with the file that
    /// replaced it read instead, when another process replaced it meanwhile.
    bool LockAsRead();
    void SetAside(const std::string& problem);
    void RewriteWithout(const std::string& text, const std::vector<DroppedLine>& dropped);
    bool Save();
    FileStamp StampOfFile() const;
    Key* Find(const KeyPath& key);
    /// Runs a change under the lock on the freshest store and writes it when it
    /// reports that something changed; a failed write reloads the last good store.
    template <typename Change> LONG Mutate(Change&& change);

    mutable std::recursive_mutex mMutex;
    std::string mFolder;
    int mLockDepth{0};
    int mLockFile{-1};
    bool mLoaded{false};
    FileStamp mStamp;
    Key mRoots[kRootCount];
};

} // namespace Win
