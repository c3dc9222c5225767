/*
 * Turns resource data to and from little-endian bytes and serves a loaded module's entries by key.
 * Load reads a file within a size limit and hands the bytes to FromBytes, which checks the magic,
 * the hash, the version and then each entry while filling the lookup maps. The templates and
 * tables have their own Encode and Decode pairs, which work on the data of single entries that
 * Find returns. The current module is a shared pointer behind a mutex.
 */
#include "basekit/ResourceModule.h"

#include "basekit/File.h"
#include "basekit/UniversalPath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarn {

namespace {

// Spelled as single characters so that sizeof is exactly the 8 bytes written, without a
// terminating NUL.
constexpr char kMagic[8] = {'O', 'V', 'R', 'S', 'R', 'C', '\r', '\n'};
// 16 bytes, the least an entry can take; FromBytes uses it to bound the entry count.
constexpr size_t kEntryHeaderSize = 2 + 2 + 4 + 4 + 4;
// Far beyond the texts, templates and images of any language.
constexpr uint64_t kMaxModuleSize = uint64_t(256) << 20;

// Detects truncation and stray changes; not a guard against deliberate ones.
uint32_t Hash(std::string_view bytes) {
    // FNV-1a: the byte is mixed in before the multiplication, and the product wraps at 32 bits.
    // Changing the order or the constants would make every existing module fail its check.
    uint32_t h = 2166136261u;
    for (char c : bytes) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// Low byte first, whatever the machine's own order: 0x12345678 is written as 78 56 34 12.
void Put32(std::string& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Reads little-endian numbers and byte runs, refusing to pass the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : mBytes(bytes) {}

    bool Get16(uint16_t& v) {
        uint32_t w = 0;
        if (!GetBytes(2, w)) return false;
        v = static_cast<uint16_t>(w);
        return true;
    }
    bool Get32(uint32_t& v) { return GetBytes(4, v); }
    bool GetRun(size_t n, std::string& out) {
        // Compares with what is left instead of adding to mAt, so a huge length cannot overflow.
        // mAt never passes the size, so the subtraction cannot wrap; a refused read moves nothing.
        if (mBytes.size() - mAt < n) return false;
        out.assign(mBytes.substr(mAt, n));
        mAt += n;
        return true;
    }
    size_t Remaining() const { return mBytes.size() - mAt; }

private:
    bool GetBytes(size_t n, uint32_t& v) {
        if (mBytes.size() - mAt < n) return false;
        v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= uint32_t(static_cast<uint8_t>(mBytes[mAt + i])) << (8 * i);
        mAt += n;
        return true;
    }

    std::string_view mBytes;
    size_t mAt{0};
};

// Guards the pointer sCurrent only; a module is reached through it as const.
std::mutex sCurrentMutex;
std::shared_ptr<const ResourceModule> sCurrent;

} // namespace

std::string DialogTemplate::Encode() const {
    std::string out;
    Put32(out, width);
    Put32(out, height);
    Put32(out, static_cast<uint32_t>(caption.size()));
    out += caption;
    Put32(out, static_cast<uint32_t>(items.size()));
    for (const DialogItemTemplate& item : items) {
        Put32(out, item.id);
        Put16(out, static_cast<uint16_t>(item.kind));
        // The flags mark the exceptions: an enabled, visible item writes 0, a disabled and hidden
        // one 3.
        Put16(out, static_cast<uint16_t>((item.enabled ? 0 : 1) | (item.visible ? 0 : 2)));
        Put32(out, item.style);
        Put32(out, static_cast<uint32_t>(item.text.size()));
        out += item.text;
    }
    return out;
}

bool DialogTemplate::Decode(std::string_view bytes, DialogTemplate& out) {
    Reader in(bytes);
    // Filled apart from `out`, which therefore keeps its old value when any check below fails.
    DialogTemplate t;
    uint32_t length = 0;
    uint32_t count = 0;
    if (!in.Get32(t.width) || !in.Get32(t.height) || !in.Get32(length) || !in.GetRun(length, t.caption) ||
        !in.Get32(count))
        return false;
    // The count is not used to reserve memory; one that is too large simply fails at the first
    // missing item.
    for (uint32_t i = 0; i < count; ++i) {
        DialogItemTemplate item;
        uint16_t kind = 0;
        uint16_t flags = 0;
        if (!in.Get32(item.id) || !in.Get16(kind) || !in.Get16(flags) || !in.Get32(item.style) ||
            !in.Get32(length) || !in.GetRun(length, item.text))
            return false;
        // Relies on kStatic and kPicture being the first and last kinds without gaps between them.
        // A kind added after kPicture must move this bound, or its templates are refused.
        if (kind < uint16_t(DialogItemKind::kStatic) || kind > uint16_t(DialogItemKind::kPicture)) return false;
        item.kind = static_cast<DialogItemKind>(kind);
        item.enabled = (flags & 1) == 0;
        item.visible = (flags & 2) == 0;
        t.items.push_back(std::move(item));
    }
    // Bytes left over mean that the lengths and the data disagree, so the whole template is
    // refused.
    if (in.Remaining() != 0) return false;
    out = std::move(t);
    return true;
}

std::string MenuTemplate::Encode() const {
    std::string out;
    Put32(out, static_cast<uint32_t>(title.size()));
    out += title;
    Put16(out, generated ? 1 : 0);
    Put32(out, static_cast<uint32_t>(items.size()));
    for (const MenuItemTemplate& item : items) {
        Put16(out, static_cast<uint16_t>(item.kind));
        Put32(out, item.id);
        Put32(out, static_cast<uint32_t>(item.text.size()));
        out += item.text;
    }
    return out;
}

bool MenuTemplate::Decode(std::string_view bytes, MenuTemplate& out) {
    Reader in(bytes);
    MenuTemplate t;
    uint32_t length = 0;
    uint16_t flags = 0;
    uint32_t count = 0;
    if (!in.Get32(length) || !in.GetRun(length, t.title) || !in.Get16(flags) || !in.Get32(count)) return false;
    // Only the lowest bit is looked at; other flag bits are ignored.
    t.generated = (flags & 1) != 0;
    for (uint32_t i = 0; i < count; ++i) {
        MenuItemTemplate item;
        uint16_t kind = 0;
        if (!in.Get16(kind) || !in.Get32(item.id) || !in.Get32(length) || !in.GetRun(length, item.text))
            return false;
        // Bounded by the first and last menu kinds, so a new kind at the end must be added here
        // too.
        if (kind < uint16_t(MenuItemTemplate::Kind::kCommand) || kind > uint16_t(MenuItemTemplate::Kind::kSubMenu))
            return false;
        item.kind = static_cast<MenuItemTemplate::Kind>(kind);
        t.items.push_back(std::move(item));
    }
    if (in.Remaining() != 0) return false;
    out = std::move(t);
    return true;
}

std::string DialogBinding::EncodeTable(const std::vector<DialogBinding>& bindings) {
    std::string out;
    const auto put = [&out](uint16_t value) {
        out.push_back(char(value & 0xFF));
        out.push_back(char(value >> 8));
    };
    for (const DialogBinding& b : bindings) {
        // A record of id 0 would read as the end of the table, so nothing after it could be found
        // again.
        if (b.id == 0) break;
        put(b.id);
        put(b.anchors);
    }
    // The end record is a full four bytes, id and anchors both 0; an empty list encodes to just
    // these.
    put(0);
    put(0);
    return out;
}

std::vector<DialogBinding> DialogBinding::DecodeTable(std::string_view bytes) {
    std::vector<DialogBinding> out;
    const auto get = [&bytes](size_t at) {
        return uint16_t(uint8_t(bytes[at]) | (uint16_t(uint8_t(bytes[at + 1])) << 8));
    };
    // Steps over whole records only: of 10 bytes without an end record, two records are read and
    // the last 2 bytes are ignored.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        const uint16_t id = get(at);
        if (id == 0) break;
        out.push_back({id, uint16_t(get(at + 2) & 0xF)});
    }
    return out;
}

// Writes no count and no end mark: each key takes 8 bytes, so the length of the data alone gives
// the number of keys.
std::string AcceleratorKey::EncodeTable(const std::vector<AcceleratorKey>& keys) {
    std::string out;
    for (const AcceleratorKey& k : keys) {
        Put16(out, k.modifiers);
        Put16(out, k.key);
        Put32(out, k.command);
    }
    return out;
}

bool AcceleratorKey::DecodeTable(std::string_view bytes, std::vector<AcceleratorKey>& out) {
    // Refused before `out` is touched. Past this point the size is a multiple of 8, which is why
    // the reads in the loop need no checks.
    if (bytes.size() % 8 != 0) return false;
    Reader in(bytes);
    out.clear();
    while (in.Remaining() > 0) {
        AcceleratorKey k;
        in.Get16(k.modifiers);
        in.Get16(k.key);
        in.Get32(k.command);
        out.push_back(k);
    }
    return true;
}

namespace {

// The NUL marks the end, so text holding one itself would be cut short when read back.
void PutUTF16(std::string& out, const unistring& text) {
    for (const char16_t c : text)
        Put16(out, static_cast<uint16_t>(c));
    Put16(out, 0);
}

// One NUL-terminated string; false when the bytes end first.
bool GetUTF16(Reader& in, unistring& text) {
    text.clear();
    for (;;) {
        uint16_t c = 0;
        if (in.Remaining() < 2) return false;
        in.Get16(c);
        if (c == 0) return true;
        text.push_back(static_cast<char16_t>(c));
    }
}

} // namespace

// Each filter needs a name: an empty one would read as the end of the list, and Decode would then
// refuse the bytes that follow.
std::string FileFilterList::Encode() const {
    std::string out;
    for (const Filter& f : filters) {
        PutUTF16(out, f.name);
        PutUTF16(out, f.pattern);
    }
    Put16(out, 0);
    return out;
}

bool FileFilterList::Decode(std::string_view bytes, FileFilterList& out) {
    // Filled directly, so after a false return `out` may hold the pairs read before the fault.
    out.filters.clear();
    if (bytes.size() % 2 != 0) return false;
    Reader in(bytes);
    for (;;) {
        Filter f;
        if (!GetUTF16(in, f.name)) return false;
        // An empty name is the end mark and must be the last thing in the data. A list without
        // filters is just its 2 bytes.
        if (f.name.empty()) return in.Remaining() == 0;
        if (!GetUTF16(in, f.pattern)) return false;
        out.filters.push_back(std::move(f));
    }
}

std::string ResourceModule::Encode(const std::vector<Entry>& entries) {
    std::string out(kMagic, sizeof kMagic);
    Put32(out, kFormatVersion);
    Put32(out, static_cast<uint32_t>(entries.size()));
    for (const Entry& e : entries) {
        Put16(out, static_cast<uint16_t>(e.kind));
        // The length is stored in 16 bits, so a name must be at most 65535 bytes long.
        Put16(out, static_cast<uint16_t>(e.name.size()));
        Put32(out, e.group);
        Put32(out, e.number);
        Put32(out, static_cast<uint32_t>(e.data.size()));
        out += e.name;
        out += e.data;
    }
    // The hash is computed before Put32 appends anything, so it covers all bytes but its own four.
    Put32(out, Hash(out));
    return out;
}

std::shared_ptr<const ResourceModule> ResourceModule::FromBytes(std::string_view bytes,
                                                                std::string* problem) {
    auto fail = [&](const char* what) {
        if (problem) *problem = what;
        return nullptr;
    };
    // The 12 bytes are version, count and hash, so a module without entries is exactly 20 bytes
    // long. This also keeps the size subtraction below from wrapping.
    if (bytes.size() < sizeof kMagic + 12 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail("not a resource module");
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    Reader hashReader(bytes.substr(body.size()));
    uint32_t hash = 0;
    if (!hashReader.Get32(hash) || hash != Hash(body))
        return fail("the module is damaged (its check value does not match)");
    Reader r(body.substr(sizeof kMagic));
    uint32_t version = 0;
    uint32_t count = 0;
    if (!r.Get32(version) || version != kFormatVersion) return fail("the module has another format version");
    // Checked before the reserve below, so a false count cannot ask for memory out of proportion
    // to the data: 160 bytes left allow at most 10 entries.
    if (!r.Get32(count) || count > r.Remaining() / kEntryHeaderSize)
        return fail("the module's entry count does not fit its size");
    auto module = std::make_shared<ResourceModule>();
    module->mEntries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Entry e;
        uint16_t kind = 0;
        uint16_t nameLength = 0;
        uint32_t dataLength = 0;
        if (!r.Get16(kind) || !r.Get16(nameLength) || !r.Get32(e.group) || !r.Get32(e.number) ||
            !r.Get32(dataLength) || !r.GetRun(nameLength, e.name) || !r.GetRun(dataLength, e.data))
            return fail("the module ends inside an entry");
        // Kinds outside the enumeration are kept, not refused; they just sit under their number in
        // the maps.
        e.kind = static_cast<Kind>(kind);
        const size_t index = module->mEntries.size();
        // An entry goes into one map only, chosen by whether it has a name; a named entry's number
        // is not part of its key. `index` is the place the entry takes at the push_back below. The
        // name is copied into the key, because the entry is moved away afterwards.
        const bool unique = e.name.empty()
                                ? module->mByNumber.emplace(NumberKey{kind, e.group, e.number}, index).second
                                : module->mByName.emplace(NameKey{kind, e.group, e.name}, index).second;
        if (!unique) return fail("the module holds an entry twice");
        // Numbered texts are converted from UTF-8 once, here, so lookups need no conversion. A
        // named text gets no place in mStrings and is reached through Find.
        if (e.kind == Kind::kString && e.name.empty())
            module->mStrings.emplace(std::make_pair(e.group, e.number), unistring::FromUTF8(e.data));
        module->mEntries.push_back(std::move(e));
    }
    if (r.Remaining() != 0) return fail("the module has bytes after its last entry");
    return module;
}

Error ResourceModule::Load(const UniversalPath& path, std::shared_ptr<const ResourceModule>& module,
                           std::string* problem) {
    // Cleared first, so that the caller holds no module after a failure.
    module.reset();
    const std::string location = path.GetPlatformFormat();
    auto fail = [&](int32_t code, const std::string& why) {
        if (problem) *problem = why;
        return Error(code);
    };
    // Without waiting: a pipe or a device in the module's place is refused below.
    const int descriptor = ::open(location.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        // ENOTDIR means that a part of the path is not a folder, which counts as a missing module
        // too.
        if (errno == ENOENT || errno == ENOTDIR)
            return fail(File::kFileNotFound, "no resource module at " + location);
        return fail(File::kFileIOError,
                    "the resource module " + location + " cannot be read: " + std::strerror(errno));
    }
    struct stat info {};
    std::string bytes;
    std::string why;
    // Asks the open descriptor and not the path, so the file examined is the very one read below.
    // Each failure only sets `why`, which lets all of them share one close.
    if (::fstat(descriptor, &info) != 0) {
        why = std::string("it cannot be read: ") + std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        why = "it is a folder, not a file";
    } else if (!S_ISREG(info.st_mode)) {
        why = "it is not a file";
    } else if (uint64_t(info.st_size) > kMaxModuleSize) {
        why = "it is larger than any module (" + std::to_string(info.st_size) + " bytes)";
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
            // A signal interrupted the read before any data came; it is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::string("it cannot be read: ") + std::strerror(errno);
                break;
            }
            if (n == 0) break;
            bytes.append(buffer, size_t(n));
            // The size is checked again while reading, since the file may have grown after fstat.
            if (bytes.size() > kMaxModuleSize) {
                why = "it is larger than any module";
                break;
            }
        }
    }
    ::close(descriptor);
    if (!why.empty())
        return fail(kDamagedModule, "the resource module " + location + " is not usable: " + why);
    // `why` is empty at this point and receives the reason from FromBytes.
    module = FromBytes(bytes, &why);
    if (!module) return fail(kDamagedModule, "the resource module " + location + " is damaged: " + why);
    return Error();
}

bool ResourceModule::FindString(uint32_t group, uint32_t number, unistring& text) const {
    // Searches the converted texts only, and leaves `text` alone when there is none.
    const auto it = mStrings.find({group, number});
    if (it == mStrings.end()) return false;
    text = it->second;
    return true;
}

unistring ResourceModule::GetString(uint32_t group, uint32_t number) const {
    const auto it = mStrings.find({group, number});
    return it == mStrings.end() ? unistring() : it->second;
}

// The pointer leads into the module's own entry, so the caller must keep the module alive while
// using it.
const std::string* ResourceModule::Find(Kind kind, uint32_t group, uint32_t number) const {
    const auto it = mByNumber.find(NumberKey{static_cast<uint16_t>(kind), group, number});
    return it == mByNumber.end() ? nullptr : &mEntries[it->second].data;
}

const std::string* ResourceModule::Find(Kind kind, std::string_view name) const {
    // Searches group 0 only. For images that is kPNG, so an image stored under another type needs
    // FindImage.
    const auto it = mByName.find(NameKey{static_cast<uint16_t>(kind), 0, std::string(name)});
    return it == mByName.end() ? nullptr : &mEntries[it->second].data;
}

const std::string* ResourceModule::FindImage(std::string_view name, uint32_t type) const {
    const auto it = mByName.find(NameKey{static_cast<uint16_t>(Kind::kImage), type, std::string(name)});
    return it == mByName.end() ? nullptr : &mEntries[it->second].data;
}

void ResourceModule::SetCurrent(std::shared_ptr<const ResourceModule> module) {
    std::lock_guard guard(sCurrentMutex);
    sCurrent = std::move(module);
}

// Returns its own reference, so a caller's module stays alive even if SetCurrent replaces it
// meanwhile.
std::shared_ptr<const ResourceModule> ResourceModule::GetCurrent() {
    std::lock_guard guard(sCurrentMutex);
    return sCurrent;
}

} // namespace Quarn
