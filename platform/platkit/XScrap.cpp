/*
 * Keeps the program's clipboard as a list of typed byte blocks in this process and, when a desktop
 * clipboard is installed, offers the content there too. The state is held at file level and shared
 * by the static methods. While sForeign is set, reads go to the desktop instead of the store; a
 * put or a clear ends that. Each change is made first, then announced to the viewer chain, and a
 * put or clear is offered to the desktop last. Init joins the viewer chain and StopWinScrap leaves
 * it.
 */
#include "platkit/XScrap.h"

#include <algorithm>
#include <cstring>
#include <utility>

using Quarn::QuadChar;

namespace {
HWND sOwner = nullptr;
HWND sNextViewer = nullptr;
// Compare it only for having changed: one put can raise it twice, in AnnounceChange and again in
// DrawClipMsg when the main window hears of the change.
uint32_t sScrapCount = 0;
std::function<void(WPARAM)> sRenderObserver;

struct ScrapItem {
    QuadChar type;
    std::vector<uint8_t> data;
};
std::vector<ScrapItem> sScrap;
IDesktopClipboard* sDesktop = nullptr;
// Another program holds the desktop's clipboard: reads go to the desktop.
bool sForeign = false;
Quarn::unistring sSelected;

struct Flavor {
    QuadChar type;
    int32_t number;
};
constexpr Flavor kFlavors[] = {
    {QuadChar::kType_XMLD, 0},   {QuadChar::kType_TEXT, 1},
    {QuadChar::kType_WTXT, 2},   {QuadChar::kType_PICT, 3},
    {QuadChar::kType_snd, 4},    {QuadChar::kType_EPS, 6},
    {QuadChar::kType_META, 8},   {QuadChar::kType_DIB, 9},
    {QuadChar::kType_WAVE, 12},  {QuadChar::kType_HDrop, 15},
    {QuadChar::kType_GIFf, 17},  {QuadChar::kType_JPEG, 18},
    {QuadChar::kType_utxt, 19},  {QuadChar::kType_FILE, 21},
    {QuadChar::kType_FPth, 22},  {QuadChar::kType_LIST, 23},
    {QuadChar::kType_PDF, 24},   {QuadChar::kType_ZLIB, 25},
    {QuadChar::kType_furl, 26},  {QuadChar::kType_PNG, 27},
    {QuadChar::kType_MOV, 28},   {QuadChar::kType_WMV, 28},
    {QuadChar::kType_MPEG, 28},  {QuadChar::kType_MP4, 28},
    {QuadChar::kType_AVI, 28},   {QuadChar::kType_M4V, 28},
    {QuadChar::kType_MP3, 29},   {QuadChar::kType_WAV, 29},
    {QuadChar::kType_AU, 29},    {QuadChar::kType_AIFF, 29},
    {QuadChar::kType_M4A, 29},   {QuadChar::kType_WMA, 29},
    {QuadChar::kType_XMLO2, 30}, {QuadChar::kType_DragSourceInfo, 31},
};

// The store is the system's clipboard here: its viewers hear of each change.
void AnnounceChange() {
    ++sScrapCount;
    // SendMessageW returns only after the viewer has handled the message, so viewers read the
    // clipboard during this call. The store and sForeign must already be in their new state here.
    if (HWND head = GetClipboardViewer()) SendMessageW(head, WM_DRAWCLIPBOARD, 0, 0);
}
} // namespace

int32_t XScrap::GetFlavorNumber(QuadChar type) {
    for (const Flavor& flavor : kFlavors)
        if (flavor.type == type) return flavor.number;
    return -1;
}

uint32_t XScrap::GetFlavorBit(QuadChar type) {
    const int32_t number = GetFlavorNumber(type);
    // The shift is unsigned because the table goes up to 31, whose bit is 0x80000000. Types that
    // share a number share a bit too: each video type gives 0x10000000.
    return number < 0 ? 0 : uint32_t(1) << number;
}

void XScrap::ClearScrap() {
    sScrap.clear();
    sForeign = false;
    AnnounceChange();
    if (sDesktop) sDesktop->Offer();
}

void XScrap::PutScrap(QuadChar type, std::vector<uint8_t> data) {
    // A type already held is replaced in place and keeps its position in the order GetScrapTypes
    // reports.
    auto held =
        std::find_if(sScrap.begin(), sScrap.end(), [&](const ScrapItem& item) { return item.type == type; });
    if (held != sScrap.end())
        held->data = std::move(data);
    else
        sScrap.push_back({type, std::move(data)});
    sForeign = false;
    AnnounceChange();
    if (sDesktop) sDesktop->Offer();
}

bool XScrap::TestScrap(QuadChar type) {
    if (sForeign) {
        // sDesktop is not null here: sForeign is set only while a desktop is installed, and
        // SetDesktopClipboard clears it.
        const std::vector<QuadChar> types = sDesktop->GetTypes();
        return std::find(types.begin(), types.end(), type) != types.end();
    }
    return std::any_of(sScrap.begin(), sScrap.end(),
                       [&](const ScrapItem& item) { return item.type == type; });
}

bool XScrap::GetScrap(QuadChar type, std::vector<uint8_t>& data) {
    if (sForeign) return sDesktop->Fetch(type, data);
    for (const ScrapItem& item : sScrap) {
        if (item.type != type) continue;
        data = item.data;
        return true;
    }
    return false;
}

std::vector<QuadChar> XScrap::GetScrapTypes() {
    if (sForeign) return sDesktop->GetTypes();
    std::vector<QuadChar> types;
    for (const ScrapItem& item : sScrap)
        types.push_back(item.type);
    return types;
}

void XScrap::PutText(const Quarn::unistring& text) {
    std::vector<uint8_t> wide(text.size() * sizeof(char16_t));
    if (!text.empty()) std::memcpy(wide.data(), text.data(), wide.size());
    // Each PutScrap announces on its own, so a viewer told of this first one finds the new WTXT
    // while TEXT is still as it was.
    PutScrap(kType_WTXT, std::move(wide));
    const std::string utf8 = text.ToUTF8();
    PutScrap(kType_TEXT, std::vector<uint8_t>(utf8.begin(), utf8.end()));
}

bool XScrap::GetText(Quarn::unistring& text) {
    std::vector<uint8_t> data;
    if (GetScrap(kType_WTXT, data)) {
        // An odd last byte is dropped by the division: 5 bytes give 2 characters.
        Quarn::unistring wide(data.size() / sizeof(char16_t), u'\0');
        if (!wide.empty()) std::memcpy(wide.data(), data.data(), wide.size() * sizeof(char16_t));
        text = std::move(wide);
        return true;
    }
    if (!GetScrap(kType_TEXT, data)) return false;
    text =
        Quarn::unistring::FromUTF8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    return true;
}

void XScrap::PutSelectedText(const Quarn::unistring& text) {
    // Collapsing a selection does not forget the text selected before it.
    if (text.empty()) return;
    sSelected = text;
    if (sDesktop) sDesktop->OfferSelected(text);
}

bool XScrap::GetSelectedText(Quarn::unistring& text) {
    if (sDesktop) return sDesktop->FetchSelected(text);
    if (sSelected.empty()) return false;
    text = sSelected;
    return true;
}

void XScrap::SetDesktopClipboard(IDesktopClipboard* desktop) {
    sDesktop = desktop;
    sForeign = false;
}

void XScrap::DesktopClipboardTaken() {
    if (!sDesktop) return;
    // The store is emptied without an Offer, which would present the empty store in place of the
    // other program's content.
    sScrap.clear();
    sForeign = true;
    AnnounceChange();
}

void XScrap::Init(HWND mainWindow, void*) {
    sOwner = mainWindow;
    // Cleared before joining, because DrawClipMsg may run inside SetClipboardViewer and would pass
    // the message to a viewer left over from an earlier Init.
    sNextViewer = nullptr;
    // Joining announces the clipboard's content to the new viewer at once.
    sNextViewer = SetClipboardViewer(mainWindow);
}

void XScrap::StopWinScrap() {
    if (sOwner) ChangeClipboardChain(sOwner, sNextViewer);
    sOwner = nullptr;
    sNextViewer = nullptr;
}

HWND XScrap::GetOwnerWindow() {
    return sOwner;
}

HWND XScrap::GetNextViewer() {
    return sNextViewer;
}

uint32_t XScrap::GetScrapCount() {
    return sScrapCount;
}

void XScrap::DrawClipMsg(WPARAM wParam, LPARAM lParam) {
    ++sScrapCount;
    if (sNextViewer) SendMessageW(sNextViewer, WM_DRAWCLIPBOARD, wParam, lParam);
}

void XScrap::ChangeChainMsg(WPARAM wParam, LPARAM lParam) {
    // wParam is the window leaving the chain and lParam the one after it. If our neighbour leaves,
    // its successor takes its place and the message stops here; otherwise it is passed along.
    const auto removed = reinterpret_cast<HWND>(wParam);
    if (removed && removed == sNextViewer)
        sNextViewer = reinterpret_cast<HWND>(lParam);
    else if (sNextViewer)
        SendMessageW(sNextViewer, WM_CHANGECBCHAIN, wParam, lParam);
}

// Nothing was promised for later, so there is nothing to render.
void XScrap::RenderMsg(WPARAM format) {
    if (sRenderObserver) sRenderObserver(format);
}

void XScrap::RenderAllMsg() {
    if (sRenderObserver) sRenderObserver(0);
}

void XScrap::DestroyClipMsg() {
    ++sScrapCount;
}

void XScrap::SetRenderObserver(std::function<void(WPARAM)> observer) {
    sRenderObserver = std::move(observer);
}
