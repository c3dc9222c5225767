/*
 * Builds the toolbars of one frame from resources and moves their state to and from the registry.
 * AddToolBar makes a bar through the toolbar class, then has it load its controls, asking the site
 * for each before falling back to a plain one. The save and load pairs share the key helpers and
 * the value layouts below, so a change to one side of a pair needs the same change on the other.
 * Loading only alters bars that already exist; it makes none, so the bars must be added before
 * LoadBarState is called.
 */
#include "xtp/XTPCommandBars.h"

#include "basekit/ResourceModule.h"
#include "basekit/unistring.h"
#include "win/AfxApp.h"
#include "win/WinRegistry.h"
#include "xtp/XTPFrameWnd.h"

#include <algorithm>
#include <optional>

// The bar state in the registry, below HKCU\Software\<registry key>\<application>\<key>:
//   <key>\Options     DWORD IconWidth, IconHeight, LargeIconWidth, LargeIconHeight;
//                     DWORD Flags (0x1 large icons, 0x2 expand button always shown)
//   <key>\Bar<id>     DWORD Visible (0 or 1), DWORD Position (XTPBarPosition),
//                     one key per toolbar, by the toolbar's resource id
//   <key>\Shortcuts   BINARY Table: entries of u16 modifiers (1 Ctrl, 2 Shift,
//                     4 Alt), u16 virtual key, u32 command, little-endian
// Values that are missing leave what they would set as it is.

namespace {

// The bits of the Flags value: with both options on, 3 is stored. Changing a bit would misread
// state that users have already saved.
constexpr uint32_t kLargeIconsFlag = 0x1;
constexpr uint32_t kExpandButtonFlag = 0x2;
// Bytes in one stored shortcut: 2 for the modifiers, 2 for the key, 4 for the command.
constexpr size_t kShortcutSize = 8;

// The path under HKCU, with no trailing backslash. There is none without an application object or
// with a null or empty registry key, and then both saving and loading stop before they touch the
// registry.
std::optional<Quarn::unistring> AppKeyPath(const std::u16string& key) {
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pszRegistryKey || !*app->m_pszRegistryKey || !app->m_pszAppName) return std::nullopt;
    return Quarn::unistring(u"Software\\") + app->m_pszRegistryKey + u"\\" + app->m_pszAppName + u"\\" + key;
}

// A key below the application's key, made when it is missing; none when it
// cannot be written.
HKEY CreateKey(const std::u16string& key, const std::u16string& subkey) {
    const auto path = AppKeyPath(key);
    if (!path) return nullptr;
    HKEY handle = nullptr;
    // RegCreateKeyExW also makes the missing parents of the path, so the first save needs nothing
    // prepared. The caller owns the handle and closes it.
    const Quarn::unistring full = *path + u"\\" + subkey;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, full.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return handle;
}

// Opens for reading only and creates nothing, so loading on a fresh profile leaves no empty keys
// behind. The caller closes the handle.
HKEY OpenKey(const std::u16string& key, const std::u16string& subkey) {
    const auto path = AppKeyPath(key);
    if (!path) return nullptr;
    HKEY handle = nullptr;
    const Quarn::unistring full = *path + u"\\" + subkey;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, full.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return nullptr;
    return handle;
}

// Closes the key when the scope ends.
struct KeyCloser {
    HKEY key;
    ~KeyCloser() {
        if (key) RegCloseKey(key);
    }
};

bool WriteDword(HKEY key, const char16_t* name, uint32_t value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

// Gives a value only when it is a REG_DWORD of exactly four bytes; a missing value and one of
// another type look the same to the caller, which then keeps its present setting.
std::optional<uint32_t> ReadDword(HKEY key, const char16_t* name) {
    DWORD type = 0;
    uint32_t value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}

// The bar with id 128 is kept under Bar128.
std::u16string BarKeyName(UINT id) {
    return u"Bar" + Quarn::unistring::FromUTF8(std::to_string(id));
}

} // namespace

// Controls

std::unique_ptr<CXTPControl> CXTPControl::Clone() const {
    // MakeCopy is virtual and makes an object of the control's own kind, passing on what its
    // constructor takes; the remaining base fields are copied here. A derived class that does not
    // override it is cloned as its nearest base that does.
    std::unique_ptr<CXTPControl> copy = MakeCopy();
    copy->mTooltip = mTooltip;
    copy->mFlags = mFlags;
    copy->mVisible = mVisible;
    return copy;
}

CXTPControls::~CXTPControls() = default;

CXTPControl* CXTPControls::Add(std::unique_ptr<CXTPControl> control, int position) {
    CXTPControl* added = control.get();
    // A position equal to the count also goes to the end. The returned pointer stays good while
    // the list grows, because the vector moves only the owning pointers, but it dies when the
    // control is removed.
    if (position < 0 || position > GetCount())
        mControls.push_back(std::move(control));
    else
        mControls.insert(mControls.begin() + position, std::move(control));
    return added;
}

void CXTPControls::Remove(int index) {
    if (index >= 0 && index < GetCount()) mControls.erase(mControls.begin() + index);
}

CXTPControl* CXTPControls::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? mControls[static_cast<size_t>(index)].get() : nullptr;
}

CXTPControl* CXTPControls::FindControl(int id) const {
    for (const auto& control : mControls)
        if (control->GetID() == id) return control.get();
    return nullptr;
}

void CXTPControls::CreateOriginalControls() {
    // The clones are gathered in a separate list that replaces the former one only once complete.
    // The replaced list is destroyed, so pointers taken from GetOriginalControls before this call
    // must not be used after it.
    auto originals = std::make_unique<CXTPControls>();
    for (const auto& control : mControls)
        originals->Add(control->Clone());
    mOriginals = std::move(originals);
}

// Toolbars

IMPLEMENT_DYNCREATE(CXTPToolBar, CCmdTarget)

bool CXTPToolBar::LoadToolBar(UINT id) {
    const auto module = Quarn::ResourceModule::GetCurrent();
    const std::string* data = module ? module->Find(Quarn::ResourceModule::Kind::kTemplate, 0, id) : nullptr;
    Quarn::DialogTemplate resource;
    if (!data || !Quarn::DialogTemplate::Decode(*data, resource)) return false;
    // Set only after the resource has been decoded, and before the site is asked, so that a
    // handler of the request can already read the bar's id.
    mBarId = id;
    CWnd* site = mCommandBars ? mCommandBars->GetSite() : nullptr;
    for (const Quarn::DialogItemTemplate& item : resource.items) {
        const int controlId = static_cast<int>(item.id);
        // The request lives on the stack, which works because SendMessage returns only after the
        // site has handled it. The site must not keep the pointer.
        XTP_COMMANDBARS_CREATECONTROL request{controlId, this, nullptr};
        if (site && site->GetSafeHwnd())
            site->SendMessage(WM_XTP_CREATECONTROL, 0, reinterpret_cast<LPARAM>(&request));
        // Ownership passes to the bar here, so the site must hand over a control made with new
        // that nothing else deletes. A caption the site has set wins over the item's text.
        std::unique_ptr<CXTPControl> control(request.pControl);
        if (!control)
            control = std::make_unique<CXTPControl>(controlId, Quarn::unistring::FromUTF8(item.text));
        else if (control->GetCaption().empty())
            control->SetCaption(Quarn::unistring::FromUTF8(item.text));
        mControls.Add(std::move(control));
    }
    // What the bar was loaded with is what the customisation can go back to.
    mControls.CreateOriginalControls();
    return true;
}

// Shortcuts

void CXTPShortcutManager::SetOriginalAccelerator(std::vector<XTPShortcut> table) {
    // The copy must come first, since the next line moves the table away. Later calls of
    // SetShortcuts replace only the table in force and leave the original as it is.
    mShortcuts = table;
    mOriginal = std::make_unique<std::vector<XTPShortcut>>(std::move(table));
}

// Command bars

IMPLEMENT_DYNCREATE(CXTPCommandBars, CCmdTarget)

CXTPCommandBars::CXTPCommandBars() = default;
CXTPCommandBars::~CXTPCommandBars() = default;

CXTPToolBar* CXTPCommandBars::Add(const std::u16string& title, XTPBarPosition position) {
    // The class may make an object that is no toolbar; the cast then fails and the object is
    // deleted here, as nobody else owns it. Otherwise mBars owns the bar and the caller gets a
    // plain pointer.
    CObject* object = mToolBarClass ? mToolBarClass->CreateObject() : nullptr;
    auto* bar = dynamic_cast<CXTPToolBar*>(object);
    if (!bar) {
        delete object;
        return nullptr;
    }
    bar->mCommandBars = this;
    bar->mTitle = title;
    bar->mPosition = position;
    mBars.emplace_back(bar);
    return bar;
}

CXTPToolBar* CXTPCommandBars::AddToolBar(const std::u16string& title, UINT id, XTPBarPosition position) {
    CXTPToolBar* bar = Add(title, position);
    if (!bar) return nullptr;
    if (bar->LoadToolBar(id)) return bar;
    // Add has just put the bar last, so this destroys exactly that bar, and the pointer to it is
    // dead from here on.
    mBars.pop_back();
    return nullptr;
}

CXTPToolBar* CXTPCommandBars::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? mBars[static_cast<size_t>(index)].get() : nullptr;
}

CXTPToolBar* CXTPCommandBars::GetToolBar(UINT id) const {
    for (const auto& bar : mBars)
        if (bar->GetBarID() == id) return bar.get();
    return nullptr;
}

void CXTPCommandBars::SetTheme(int theme) {
    mTheme = theme;
    CXTPPaintManager::SetTheme(theme);
}

BOOL CXTPCommandBars::OnFrameWndMsg(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

void CXTPCommandBars::OnSetPreviewMode(BOOL preview) {
    // A repeated call must change nothing: entering twice would clear the list and find no visible
    // bar to record, and leaving would then bring none back.
    if (bool(preview) == mInPreview) return;
    mInPreview = preview;
    if (preview) {
        mHiddenForPreview.clear();
        for (const auto& bar : mBars) {
            if (!bar->IsVisible()) continue;
            // Only bars that were visible are recorded, so those the user had hidden stay hidden
            // afterwards. They are kept by id, and one that can no longer be found on leaving is
            // passed over.
            mHiddenForPreview.push_back(bar->GetBarID());
            bar->SetVisible(false);
        }
        return;
    }
    for (UINT id : mHiddenForPreview)
        if (CXTPToolBar* bar = GetToolBar(id)) bar->SetVisible(true);
    mHiddenForPreview.clear();
}

bool CXTPCommandBars::SaveOptions(const std::u16string& key) const {
    HKEY options = CreateKey(key, u"Options");
    if (!options) return false;
    KeyCloser closer{options};
    const uint32_t flags = (mOptions.bLargeIcons ? kLargeIconsFlag : 0) |
                           (mOptions.bShowExpandButtonAlways ? kExpandButtonFlag : 0);
    // Writing stops at the first failure, and the values written before it stay in the registry.
    return WriteDword(options, u"IconWidth", uint32_t(mOptions.szIcons.cx)) &&
           WriteDword(options, u"IconHeight", uint32_t(mOptions.szIcons.cy)) &&
           WriteDword(options, u"LargeIconWidth", uint32_t(mOptions.szLargeIcons.cx)) &&
           WriteDword(options, u"LargeIconHeight", uint32_t(mOptions.szLargeIcons.cy)) &&
           WriteDword(options, u"Flags", flags);
}

void CXTPCommandBars::LoadOptions(const std::u16string& key) {
    HKEY options = OpenKey(key, u"Options");
    if (!options) return;
    KeyCloser closer{options};
    if (auto v = ReadDword(options, u"IconWidth")) mOptions.szIcons.cx = LONG(*v);
    if (auto v = ReadDword(options, u"IconHeight")) mOptions.szIcons.cy = LONG(*v);
    if (auto v = ReadDword(options, u"LargeIconWidth")) mOptions.szLargeIcons.cx = LONG(*v);
    if (auto v = ReadDword(options, u"LargeIconHeight")) mOptions.szLargeIcons.cy = LONG(*v);
    if (auto v = ReadDword(options, u"Flags")) {
        mOptions.bLargeIcons = (*v & kLargeIconsFlag) != 0;
        mOptions.bShowExpandButtonAlways = (*v & kExpandButtonFlag) != 0;
    }
}

bool CXTPCommandBars::SaveBarState(const std::u16string& key, bool saveHidden) const {
    // Checked up front so that a missing application key gives false even when there is no bar to
    // write.
    if (!AppKeyPath(key)) return false;
    for (const auto& bar : mBars) {
        if (!bar->IsVisible() && !saveHidden) continue;
        HKEY barKey = CreateKey(key, BarKeyName(bar->GetBarID()));
        if (!barKey) return false;
        KeyCloser closer{barKey};
        if (!WriteDword(barKey, u"Visible", bar->IsVisible() ? 1 : 0) ||
            !WriteDword(barKey, u"Position", uint32_t(bar->GetPosition())))
            return false;
    }
    return true;
}

void CXTPCommandBars::LoadBarState(const std::u16string& key, bool) {
    for (const auto& bar : mBars) {
        HKEY barKey = OpenKey(key, BarKeyName(bar->GetBarID()));
        if (!barKey) continue;
        KeyCloser closer{barKey};
        if (auto visible = ReadDword(barKey, u"Visible")) bar->SetVisible(*visible != 0);
        // A position beyond the last enumerator, such as 5, is ignored, while the visibility read
        // above still applies.
        if (auto position = ReadDword(barKey, u"Position"); position && *position <= uint32_t(xtpBarFloating))
            bar->SetPosition(XTPBarPosition(*position));
    }
}

bool CXTPCommandBars::SaveShortcuts(const std::u16string& key) const {
    HKEY shortcuts = CreateKey(key, u"Shortcuts");
    if (!shortcuts) return false;
    KeyCloser closer{shortcuts};
    std::vector<BYTE> table;
    for (const XTPShortcut& s : mShortcuts.GetShortcuts()) {
        // The bytes are laid out one by one, independent of the machine's byte order and of struct
        // padding. Ctrl+Shift (3) with key 0x53 and command 0xE103 becomes 03 00 53 00 03 E1 00
        // 00.
        const uint32_t fields[] = {s.modifiers, s.key, s.command};
        table.push_back(BYTE(fields[0]));
        table.push_back(BYTE(fields[0] >> 8));
        table.push_back(BYTE(fields[1]));
        table.push_back(BYTE(fields[1] >> 8));
        for (int shift = 0; shift < 32; shift += 8)
            table.push_back(BYTE(fields[2] >> shift));
    }
    return RegSetValueExW(shortcuts, u"Table", 0, REG_BINARY, table.data(), DWORD(table.size())) ==
           ERROR_SUCCESS;
}

void CXTPCommandBars::LoadShortcuts(const std::u16string& key) {
    HKEY shortcuts = OpenKey(key, u"Shortcuts");
    if (!shortcuts) return;
    KeyCloser closer{shortcuts};
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer and only fetches type and size. A size that is no multiple
    // of 8, say 20, rejects the whole table and leaves the present shortcuts in force.
    if (RegQueryValueExW(shortcuts, u"Table", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size % kShortcutSize != 0)
        return;
    std::vector<BYTE> table(size);
    // An empty table is valid and needs no second query; it loads as no shortcuts at all.
    if (size && RegQueryValueExW(shortcuts, u"Table", nullptr, &type, table.data(), &size) != ERROR_SUCCESS)
        return;
    std::vector<XTPShortcut> loaded;
    for (size_t i = 0; i + kShortcutSize <= table.size(); i += kShortcutSize) {
        XTPShortcut s;
        s.modifiers = uint16_t(table[i] | (table[i + 1] << 8));
        s.key = uint16_t(table[i + 2] | (table[i + 3] << 8));
        // Each byte is widened to unsigned before the shift, since a high byte of 0x80 or more
        // shifted by 24 would not fit a signed int.
        s.command = uint32_t(table[i + 4]) | uint32_t(table[i + 5]) << 8 | uint32_t(table[i + 6]) << 16 |
                    uint32_t(table[i + 7]) << 24;
        loaded.push_back(s);
    }
    // Replaces the table in force as a whole rather than merging; the original table is not
    // touched.
    mShortcuts.SetShortcuts(std::move(loaded));
}
