// rescomp: compiles the resource sources of one language into its resource
// module (the format of basekit/ResourceModule.h).
//
//   rescomp -o <module file> <source file>...
//
// A source file is UTF-8 text of sections and entries:
//
//   # a comment line
//   [strings 329]            texts of group 329
//   1923 = Orvel Sample
//   30 = The file "^1" could not be opened.
//   [stringtable]            the module's own string table (texts loaded by number alone)
//   5004 = This resource file cannot be used.
//   [template 10000]         a dialog template: caption, size, then its items
//   caption = Orvel
//   size = 320 120
//   100 static = ^1          item number, kind, optional "disabled"/"hidden", text;
//   103 edit password =      an edit item may be "password": its text is a secret,
//   113 edit multiline =     or "multiline": its text has lines, Return breaks one
//   121 radio newgroup = On  a radio button that starts another group of the
//                            template's radio buttons (one group without any)
//   1 default = OK           kinds: static edit button default check radio list combo group
//   [accelerators 10000]     the accelerator table of the template with that number
//   500 = Ctrl+C             command = keys (Ctrl, Shift, Alt; a letter, digit,
//                            Insert, Delete, Up, Down or F1 to F12)
//   [menu 5]                 a menu template: its title, then its items in order
//   title = &Records         the title; & marks the mnemonic, && is an ampersand
//   50157 = &New Record      command = text (the shortcut comes from the
//   separator                accelerators, never from the text)
//   199 menu = Saved &Finds  a submenu: the template of that number, this title
//   generated                the program adds items of its own after these
//                            (a menu without items must say so)
//   [binding 5041]           how items of the template of that number follow
//   100 = left right         the edges of the resized dialog: item = anchors
//   1 = right bottom         (left, top, right, bottom); the dialog may then
//                            be resized, and no smaller than its template
//   [filterlist 31]          a file dialog's type list, entries in menu order:
//   Comma-Separated Text (*.csv) = *.csv     display name = patterns
//   [images]                 named images: name = picture file, the file's path
//   Logo = pictures/logo.png relative to the source file's folder; its extension
//   Logo = pictures/logo.gif (png bmp jpg jpeg gif tif tiff) is its type, and a
//   1511 = pictures/field.png  name is given once per type; digits alone are the
//                            image's number instead (PNG only)
//
// An entry is a number, "=", and its text; blanks around the text are dropped.
// Escapes in a text: \n line feed, \r carriage return, \t tab, \s blank (keeps a
// leading or trailing one), \\ backslash, \u{hex} any character. Every problem
// (a malformed line, a bad escape, a number given twice) is reported as
// "file:line: problem"; then nothing is written and the exit status is 1.

#include "basekit/ResourceModule.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

using Quarn::ResourceModule;

namespace {

// The window style of a password edit item (the platform's ES_PASSWORD), of
// an edit item of several lines (ES_MULTILINE) and of the radio button that
// starts a group of its own (WS_GROUP).
constexpr uint32_t kPasswordStyle = 0x0020;
constexpr uint32_t kMultilineStyle = 0x0004;
constexpr uint32_t kNewGroupStyle = 0x00020000;

struct SectionKind {
    std::string_view word;
    ResourceModule::Kind kind;
    bool numbered; // followed by a group number
};
constexpr std::array<SectionKind, 8> kSectionKinds{{
    {"binding", ResourceModule::Kind::kBinding, true},
    {"strings", ResourceModule::Kind::kString, true},
    {"stringtable", ResourceModule::Kind::kString, false},
    {"template", ResourceModule::Kind::kTemplate, true},
    {"accelerators", ResourceModule::Kind::kAccelerator, true},
    {"images", ResourceModule::Kind::kImage, false},
    {"filterlist", ResourceModule::Kind::kFilterList, true},
    {"menu", ResourceModule::Kind::kMenu, true},
}};

struct ItemKindWord {
    std::string_view word;
    Quarn::DialogItemKind kind;
};
constexpr std::array<ItemKindWord, 14> kItemKinds{{
    {"static", Quarn::DialogItemKind::kStatic},
    {"edit", Quarn::DialogItemKind::kEdit},
    {"button", Quarn::DialogItemKind::kButton},
    {"default", Quarn::DialogItemKind::kDefaultButton},
    {"check", Quarn::DialogItemKind::kCheckBox},
    {"radio", Quarn::DialogItemKind::kRadio},
    {"list", Quarn::DialogItemKind::kList},
    {"combo", Quarn::DialogItemKind::kCombo},
    {"group", Quarn::DialogItemKind::kGroup},
    {"slider", Quarn::DialogItemKind::kSlider},
    {"progress", Quarn::DialogItemKind::kProgress},
    {"spin", Quarn::DialogItemKind::kSpin},
    {"date", Quarn::DialogItemKind::kDate},
    {"picture", Quarn::DialogItemKind::kPicture},
}};

struct KeyWord {
    std::string_view word;
    uint16_t key;
};
constexpr std::array<KeyWord, 4> kKeyWords{{{"Insert", 45}, {"Delete", 46}, {"Up", 38}, {"Down", 40}}};

struct Section {
    ResourceModule::Kind kind{ResourceModule::Kind::kString};
    uint32_t group{0};
};

struct Place {
    std::string file;
    int line{0};
};

// The whole text of a source file; false with the reason for anything that is
// not a readable file (a folder, say), which a stream would throw on.
bool ReadSource(const std::string& path, std::string& text, std::string& why) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        why = error ? error.message() : "it is not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return false;
    }
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
    if (in.bad()) {
        why = "a read failed";
        return false;
    }
    return true;
}

class Compiler {
public:
    void CompileFile(const std::string& path) {
        std::string text;
        std::string why;
        if (!ReadSource(path, text, why)) {
            Report({path, 0}, "cannot be read: " + why);
            return;
        }
        std::optional<Section> section;
        int lineNumber = 0;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string_view line(text.data() + start, end - start);
            start = end + 1;
            ++lineNumber;
            if (lineNumber == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
            CompileLine({path, lineNumber}, line, section);
        }
    }

    bool Failed() const { return mFailed; }
    std::vector<ResourceModule::Entry> Entries() const {
        std::vector<ResourceModule::Entry> entries = mEntries;
        for (const auto& [number, t] : mTemplates)
            entries.push_back({ResourceModule::Kind::kTemplate, 0, number, {}, t.Encode()});
        for (const auto& [number, menu] : mMenus)
            entries.push_back({ResourceModule::Kind::kMenu, 0, number, {}, menu.Encode()});
        for (const auto& [number, bindings] : mBindings)
            entries.push_back(
                {ResourceModule::Kind::kBinding, 0, number, {}, Quarn::DialogBinding::EncodeTable(bindings)});
        for (const auto& [number, list] : mFilterLists)
            entries.push_back({ResourceModule::Kind::kFilterList, 0, number, {}, list.Encode()});
        for (const auto& [number, keys] : mAccelerators)
            entries.push_back({ResourceModule::Kind::kAccelerator,
                               0,
                               number,
                               {},
                               Quarn::AcceleratorKey::EncodeTable(keys)});
        return entries;
    }

private:
    void Report(const Place& at, const std::string& problem) {
        std::fprintf(stderr, "%s:%d: %s\n", at.file.c_str(), at.line, problem.c_str());
        mFailed = true;
    }

    void CompileLine(const Place& at, std::string_view line, std::optional<Section>& section) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!IsUTF8(line)) return Report(at, "the line is not UTF-8 text");
        line = Trim(line);
        if (line.empty() || line[0] == '#') return;
        if (line[0] == '[') return CompileSection(at, line, section);
        if (!section) return Report(at, "an entry before the first [section]");
        CompileEntry(at, line, *section);
    }

    void CompileSection(const Place& at, std::string_view line, std::optional<Section>& section) {
        section.reset();
        if (line.back() != ']') return Report(at, "a section header without its closing ]");
        line = Trim(line.substr(1, line.size() - 2));
        const size_t blank = line.find_first_of(" \t");
        const std::string_view word = line.substr(0, blank);
        const std::string_view rest =
            blank == std::string_view::npos ? std::string_view() : Trim(line.substr(blank));
        for (const SectionKind& k : kSectionKinds) {
            if (k.word != word) continue;
            Section s{k.kind, ResourceModule::kStringTable};
            if (k.numbered) {
                const auto group = ParseNumber(rest);
                if (!group || *group == ResourceModule::kStringTable)
                    return Report(at, "[" + std::string(word) + "] needs a group number above 0");
                s.group = *group;
            } else if (!rest.empty()) {
                return Report(at, "[" + std::string(word) + "] takes no number");
            }
            section = s;
            if (k.kind == ResourceModule::Kind::kMenu) {
                mMenus.try_emplace(s.group);
                mMenuPlaces.try_emplace(s.group, at);
            }
            return;
        }
        Report(at, "an unknown section kind \"" + std::string(word) + "\"");
    }

    void CompileEntry(const Place& at, std::string_view line, const Section& section) {
        if (section.kind == ResourceModule::Kind::kTemplate) return CompileItem(at, line, section);
        if (section.kind == ResourceModule::Kind::kAccelerator) return CompileAccelerator(at, line, section);
        if (section.kind == ResourceModule::Kind::kImage) return CompileImage(at, line);
        if (section.kind == ResourceModule::Kind::kFilterList) return CompileFilter(at, line, section);
        if (section.kind == ResourceModule::Kind::kBinding) return CompileBinding(at, line, section);
        if (section.kind == ResourceModule::Kind::kMenu) return CompileMenuLine(at, line, section);
        const size_t equals = line.find('=');
        const auto number =
            equals == std::string_view::npos ? std::nullopt : ParseNumber(Trim(line.substr(0, equals)));
        if (!number) return Report(at, "expected \"number = text\"");
        std::string text;
        if (!Unescape(at, Trim(line.substr(equals + 1)), text)) return;
        const auto [it, added] = mSeen.emplace(std::make_tuple(section.kind, section.group, *number), at);
        if (!added) {
            return Report(at, "text " + std::to_string(section.group) + "/" + std::to_string(*number) +
                                  " is given twice (first at " + it->second.file + ":" +
                                  std::to_string(it->second.line) + ")");
        }
        mEntries.push_back({section.kind, section.group, *number, {}, std::move(text)});
    }

    // The image's bytes are taken as they are; only the signature of the type
    // its extension names is checked, so that a wrong file is caught here rather
    // than when the program draws it. A name may be given once for each type:
    // the program searches them in the order of ResourceModule::ImageType.
    void CompileImage(const Place& at, std::string_view line) {
        const size_t equals = line.find('=');
        const std::string name(Trim(line.substr(0, std::min(equals, line.size()))));
        const std::string_view file = equals == std::string_view::npos ? "" : Trim(line.substr(equals + 1));
        if (name.empty() || file.empty()) return Report(at, "expected \"name = picture file\"");
        const std::filesystem::path path = std::filesystem::path(at.file).parent_path() / file;
        const std::optional<ResourceModule::ImageType> type = ImageTypeOf(path);
        if (!type) return Report(at, path.string() + " is not a PNG, BMP, JPG, JPEG, GIF, TIF or TIFF file");
        const auto number = ParseNumber(name);
        if (number && *type != ResourceModule::kPNG) return Report(at, "a numbered image must be a PNG");
        std::string bytes;
        std::string why;
        if (!ReadSource(path.string(), bytes, why)) return Report(at, path.string() + " cannot be read: " + why);
        if (!HasSignature(bytes, *type))
            return Report(at, path.string() + " is not a " + path.extension().string().substr(1) + " picture");
        if (!mImageNames.emplace(std::make_pair(name, uint32_t(*type)), at).second)
            return Report(at, "the image " + name + " is given twice");
        if (number)
            mEntries.push_back({ResourceModule::Kind::kImage, 0, *number, {}, std::move(bytes)});
        else
            mEntries.push_back({ResourceModule::Kind::kImage, uint32_t(*type), 0, name, std::move(bytes)});
    }

    static std::optional<ResourceModule::ImageType> ImageTypeOf(const std::filesystem::path& path) {
        std::string extension = path.extension().string();
        for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
        static const std::pair<const char*, ResourceModule::ImageType> kTypes[] = {
            {".png", ResourceModule::kPNG},  {".bmp", ResourceModule::kBMP}, {".jpg", ResourceModule::kJPG},
            {".jpeg", ResourceModule::kJPEG}, {".gif", ResourceModule::kGIF}, {".tif", ResourceModule::kTIF},
            {".tiff", ResourceModule::kTIFF}};
        for (const auto& [text, type] : kTypes)
            if (extension == text) return type;
        return std::nullopt;
    }

    static bool HasSignature(const std::string& bytes, ResourceModule::ImageType type) {
        switch (type) {
        case ResourceModule::kPNG:
            return bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0;
        case ResourceModule::kBMP:
            return bytes.compare(0, 2, "BM") == 0;
        case ResourceModule::kJPG:
        case ResourceModule::kJPEG:
            return bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
        case ResourceModule::kGIF:
            return bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0;
        case ResourceModule::kTIF:
        case ResourceModule::kTIFF:
            return bytes.compare(0, 4, std::string("II*\0", 4)) == 0 || bytes.compare(0, 4, std::string("MM\0*", 4)) == 0;
        default:
            return false;
        }
    }

    void CompileBinding(const Place& at, std::string_view line, const Section& section) {
        const size_t equals = line.find('=');
        const auto id = equals == std::string_view::npos ? std::nullopt : ParseNumber(Trim(line.substr(0, equals)));
        if (!id || *id == 0 || *id > 0xFFFF) return Report(at, "expected \"item = anchors\" with an item from 1 to 65535");
        uint16_t anchors = 0;
        std::string_view rest = Trim(line.substr(equals + 1));
        while (!rest.empty()) {
            const size_t blank = rest.find_first_of(" \t");
            const std::string_view word = rest.substr(0, blank);
            rest = blank == std::string_view::npos ? std::string_view() : Trim(rest.substr(blank));
            if (word == "left")
                anchors |= Quarn::DialogBinding::kLeft;
            else if (word == "top")
                anchors |= Quarn::DialogBinding::kTop;
            else if (word == "right")
                anchors |= Quarn::DialogBinding::kRight;
            else if (word == "bottom")
                anchors |= Quarn::DialogBinding::kBottom;
            else
                return Report(at, "an unknown anchor \"" + std::string(word) + "\" (left, top, right, bottom)");
        }
        mBindings[section.group].push_back({uint16_t(*id), anchors});
    }

    // The menu's entries keep the order of the lines; a name cannot hold "=".
    void CompileFilter(const Place& at, std::string_view line, const Section& section) {
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return Report(at, "expected \"name = patterns\"");
        std::string name;
        std::string pattern;
        if (!Unescape(at, Trim(line.substr(0, equals)), name) ||
            !Unescape(at, Trim(line.substr(equals + 1)), pattern))
            return;
        if (name.empty() || pattern.empty()) return Report(at, "a file type needs a name and patterns");
        mFilterLists[section.group].filters.push_back(
            {Quarn::unistring::FromUTF8(name), Quarn::unistring::FromUTF8(pattern)});
    }

    // Sections of one template or table may be split; their lines add up.
    void CompileItem(const Place& at, std::string_view line, const Section& section) {
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return Report(at, "expected \"item kind = text\"");
        std::string text;
        if (!Unescape(at, Trim(line.substr(equals + 1)), text)) return;
        Quarn::DialogTemplate& t = mTemplates[section.group];
        const std::string_view head = Trim(line.substr(0, equals));
        if (head == "caption") {
            t.caption = std::move(text);
            return;
        }
        if (head == "size") {
            const size_t blank = text.find(' ');
            const auto w = ParseNumber(text.substr(0, blank));
            const auto h = blank == std::string::npos ? std::nullopt : ParseNumber(Trim(text.substr(blank)));
            if (!w || !h) return Report(at, "size needs a width and a height");
            t.width = *w;
            t.height = *h;
            return;
        }
        std::vector<std::string_view> words;
        for (size_t i = 0; i < head.size();) {
            const size_t end = std::min(head.find_first_of(" \t", i), head.size());
            if (end > i) words.push_back(head.substr(i, end - i));
            i = end + 1;
        }
        const auto id = words.empty() ? std::nullopt : ParseNumber(words[0]);
        if (!id || words.size() < 2) return Report(at, "expected \"item kind = text\"");
        Quarn::DialogItemTemplate item{*id, {}, 0, true, true, std::move(text)};
        const auto kind = std::find_if(kItemKinds.begin(), kItemKinds.end(),
                                       [&](const ItemKindWord& k) { return k.word == words[1]; });
        if (kind == kItemKinds.end())
            return Report(at, "an unknown item kind \"" + std::string(words[1]) + "\"");
        item.kind = kind->kind;
        for (size_t i = 2; i < words.size(); ++i) {
            if (words[i] == "disabled")
                item.enabled = false;
            else if (words[i] == "hidden")
                item.visible = false;
            else if (words[i] == "password" && item.kind == Quarn::DialogItemKind::kEdit)
                item.style |= kPasswordStyle;
            else if (words[i] == "multiline" && item.kind == Quarn::DialogItemKind::kEdit)
                item.style |= kMultilineStyle;
            else if (words[i] == "newgroup" && item.kind == Quarn::DialogItemKind::kRadio)
                item.style |= kNewGroupStyle;
            else
                return Report(at, "an unknown item option \"" + std::string(words[i]) + "\"");
        }
        for (const Quarn::DialogItemTemplate& other : t.items)
            if (other.id == item.id) return Report(at, "item " + std::to_string(item.id) + " is given twice");
        t.items.push_back(std::move(item));
    }

    void CompileMenuLine(const Place& at, std::string_view line, const Section& section) {
        Quarn::MenuTemplate& menu = mMenus[section.group];
        if (line == "separator") {
            menu.items.push_back({Quarn::MenuItemTemplate::Kind::kSeparator, 0, {}});
            return;
        }
        if (line == "generated") {
            menu.generated = true;
            return;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return Report(at, "expected \"command = text\", \"number menu = text\", separator or generated");
        const std::string_view head = Trim(line.substr(0, equals));
        std::string text;
        if (!Unescape(at, Trim(line.substr(equals + 1)), text)) return;
        if (!CheckMenuText(at, text)) return;
        if (head == "title") {
            if (!menu.title.empty())
                return Report(at, "menu " + std::to_string(section.group) + " has a title already");
            if (text.empty()) return Report(at, "a menu title cannot be empty");
            menu.title = std::move(text);
            return;
        }
        const size_t blank = head.find_first_of(" \t");
        const auto number = ParseNumber(head.substr(0, blank));
        const std::string_view kind = blank == std::string_view::npos ? std::string_view() : Trim(head.substr(blank));
        if (!number || *number == 0 || (!kind.empty() && kind != "menu"))
            return Report(at, "expected \"command = text\" or \"number menu = text\" with a number above 0");
        if (text.empty()) return Report(at, "a menu item needs a text");
        if (kind == "menu") {
            if (*number == section.group)
                return Report(at, "menu " + std::to_string(*number) + " cannot hold itself");
            menu.items.push_back({Quarn::MenuItemTemplate::Kind::kSubMenu, *number, std::move(text)});
            mSubMenuPlaces.push_back({*number, at});
            return;
        }
        for (const Quarn::MenuItemTemplate& other : menu.items)
            if (other.kind == Quarn::MenuItemTemplate::Kind::kCommand && other.id == *number)
                return Report(at, "command " + std::to_string(*number) + " is given twice in menu " +
                                      std::to_string(section.group));
        menu.items.push_back({Quarn::MenuItemTemplate::Kind::kCommand, *number, std::move(text)});
    }

    // One mnemonic at most, on a character; shortcuts are the accelerators' to show.
    bool CheckMenuText(const Place& at, const std::string& text) {
        int mnemonics = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\t') {
                Report(at, "a menu text holds no tab: the accelerators give the shortcut it shows");
                return false;
            }
            if (text[i] != '&') continue;
            if (i + 1 < text.size() && text[i + 1] == '&') {
                ++i;
                continue;
            }
            if (i + 1 == text.size() || text[i + 1] == ' ') {
                Report(at, "a mnemonic & needs a character after it (&& shows an ampersand)");
                return false;
            }
            ++mnemonics;
        }
        if (mnemonics > 1) {
            Report(at, "a menu text has one mnemonic & at most (&& shows an ampersand)");
            return false;
        }
        return true;
    }

public:
    // After every file: each submenu names a menu given somewhere, no menu holds
    // itself through others, and a menu without items says that the program fills it.
    void CheckMenus() {
        for (const auto& [number, menu] : mMenus)
            if (menu.items.empty() && !menu.generated)
                Report(mMenuPlaces[number], "menu " + std::to_string(number) +
                                                " has no items; a menu the program fills says \"generated\"");
        for (const SubMenuPlace& sub : mSubMenuPlaces)
            if (!mMenus.count(sub.menu))
                Report(sub.at, "menu " + std::to_string(sub.menu) + " is given nowhere");
        for (const auto& [number, menu] : mMenus)
            if (const auto loop = FindLoop(number))
                Report(mMenuPlaces[number], "menu " + std::to_string(number) + " holds itself through menu " +
                                                std::to_string(*loop));
    }

private:
    // The menu through which `start` comes back to itself; none when it never does.
    std::optional<uint32_t> FindLoop(uint32_t start) const {
        std::vector<uint32_t> pending{start};
        std::set<uint32_t> seen;
        while (!pending.empty()) {
            const uint32_t number = pending.back();
            pending.pop_back();
            const auto it = mMenus.find(number);
            if (it == mMenus.end() || !seen.insert(number).second) continue;
            for (const Quarn::MenuItemTemplate& item : it->second.items) {
                if (item.kind != Quarn::MenuItemTemplate::Kind::kSubMenu) continue;
                if (item.id == start) return number;
                pending.push_back(item.id);
            }
        }
        return std::nullopt;
    }

    void CompileAccelerator(const Place& at, std::string_view line, const Section& section) {
        const size_t equals = line.find('=');
        const auto command =
            equals == std::string_view::npos ? std::nullopt : ParseNumber(Trim(line.substr(0, equals)));
        if (!command) return Report(at, "expected \"command = keys\"");
        Quarn::AcceleratorKey key{0, 0, *command};
        std::string_view keys = Trim(line.substr(equals + 1));
        for (;;) {
            const size_t plus = keys.find('+');
            const std::string_view word = keys.substr(0, plus);
            if (plus == std::string_view::npos) {
                if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0])))
                    key.key = static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(word[0])));
                else if (word.size() >= 2 && word[0] == 'F' && ParseNumber(word.substr(1)).value_or(0) >= 1 &&
                         ParseNumber(word.substr(1)).value_or(99) <= 12)
                    key.key = static_cast<uint16_t>(0x6F + *ParseNumber(word.substr(1)));
                for (const KeyWord& k : kKeyWords)
                    if (k.word == word) key.key = k.key;
                break;
            }
            if (word == "Ctrl")
                key.modifiers |= Quarn::AcceleratorKey::kCtrl;
            else if (word == "Shift")
                key.modifiers |= Quarn::AcceleratorKey::kShift;
            else if (word == "Alt")
                key.modifiers |= Quarn::AcceleratorKey::kAlt;
            else
                return Report(at, "an unknown modifier \"" + std::string(word) + "\"");
            keys.remove_prefix(plus + 1);
        }
        if (key.key == 0) return Report(at, "an unknown key \"" + std::string(keys) + "\"");
        mAccelerators[section.group].push_back(key);
    }

    bool Unescape(const Place& at, std::string_view in, std::string& out) {
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] != '\\') {
                out.push_back(in[i]);
                continue;
            }
            if (++i == in.size()) {
                Report(at, "a backslash at the end of the text");
                return false;
            }
            switch (in[i]) {
            case 'n':
                out.push_back('\n');
                continue;
            case 'r':
                out.push_back('\r');
                continue;
            case 't':
                out.push_back('\t');
                continue;
            case 's':
                out.push_back(' ');
                continue;
            case '\\':
                out.push_back('\\');
                continue;
            case 'u':
                break;
            default:
                Report(at, std::string("a bad escape \\") + in[i]);
                return false;
            }
            const size_t close = in.find('}', i);
            const auto code = close == std::string_view::npos || i + 1 >= in.size() || in[i + 1] != '{'
                                  ? std::nullopt
                                  : ParseHex(in.substr(i + 2, close - i - 2));
            if (!code || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF)) {
                Report(at, "a bad escape: \\u needs {hex} of a character");
                return false;
            }
            AppendUTF8(out, *code);
            i = close;
        }
        return true;
    }

    static std::string_view Trim(std::string_view s) {
        const size_t first = s.find_first_not_of(" \t");
        if (first == std::string_view::npos) return {};
        return s.substr(first, s.find_last_not_of(" \t") - first + 1);
    }

    static std::optional<uint32_t> ParseNumber(std::string_view s) {
        if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        uint64_t n = 0;
        for (char c : s)
            n = n * 10 + uint64_t(c - '0');
        return n > 0xFFFFFFFFu ? std::nullopt : std::optional<uint32_t>(uint32_t(n));
    }

    static std::optional<uint32_t> ParseHex(std::string_view s) {
        if (s.empty() || s.size() > 6) return std::nullopt;
        uint32_t n = 0;
        for (char c : s) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return std::nullopt;
            n = n * 16 + uint32_t(digit);
        }
        return n;
    }

    static void AppendUTF8(std::string& out, uint32_t c) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }

    // Well-formed UTF-8: no stray continuation bytes, overlong forms or surrogates.
    static bool IsUTF8(std::string_view s) {
        for (size_t i = 0; i < s.size();) {
            const auto lead = static_cast<uint8_t>(s[i]);
            const int extra = lead < 0x80             ? 0
                              : (lead & 0xE0) == 0xC0 ? 1
                              : (lead & 0xF0) == 0xE0 ? 2
                              : (lead & 0xF8) == 0xF0 ? 3
                                                      : -1;
            if (extra < 0 || s.size() - i <= size_t(extra)) return false;
            uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k) {
                const auto b = static_cast<uint8_t>(s[i + size_t(k)]);
                if ((b & 0xC0) != 0x80) return false;
                c = (c << 6) | (b & 0x3F);
            }
            static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
            if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
            i += size_t(extra) + 1;
        }
        return true;
    }

    std::vector<ResourceModule::Entry> mEntries;
    std::map<std::tuple<ResourceModule::Kind, uint32_t, uint32_t>, Place> mSeen;
    std::map<uint32_t, Quarn::DialogTemplate> mTemplates;
    std::map<uint32_t, std::vector<Quarn::AcceleratorKey>> mAccelerators;
    std::map<uint32_t, Quarn::FileFilterList> mFilterLists;
    std::map<uint32_t, std::vector<Quarn::DialogBinding>> mBindings;
    std::map<uint32_t, Quarn::MenuTemplate> mMenus;
    std::map<uint32_t, Place> mMenuPlaces;
    struct SubMenuPlace {
        uint32_t menu;
        Place at;
    };
    std::vector<SubMenuPlace> mSubMenuPlaces;
    std::map<std::pair<std::string, uint32_t>, Place> mImageNames;
    bool mFailed{false};
};

// Writes beside the target and renames, so that a module is never half written.
bool WriteModule(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else
            sources.emplace_back(arg);
    }
    if (output.empty() || sources.empty()) {
        std::fprintf(stderr, "usage: rescomp -o <module file> <source file>...\n");
        return 2;
    }
    Compiler compiler;
    for (const std::string& source : sources)
        compiler.CompileFile(source);
    compiler.CheckMenus();
    if (compiler.Failed()) return 1;
    if (!WriteModule(output, ResourceModule::Encode(compiler.Entries()))) {
        std::fprintf(stderr, "rescomp: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
