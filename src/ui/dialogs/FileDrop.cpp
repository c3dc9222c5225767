#include "ui/dialogs/FileDrop.h"

#include "app/OpenBatch.h"
#include "basekit/UniversalPath.h"
#include "ovengine/OVTranslationData.h"
#include "win/WinShellDrop.h"

#include <array>

namespace {
constexpr UINT kFileCountIndex = 0xFFFFFFFF;
constexpr UINT kMaxPathLength = 260;
} // namespace

void EnableFileDrop(HWND window, bool enable) {
    DragAcceptFiles(window, enable ? TRUE : FALSE);
}

void OpenDroppedFiles(HDROP drop) {
    const UINT count = DragQueryFileW(drop, kFileCountIndex, nullptr, 0);
    BeginOpenBatch();
    for (UINT i = 0; i < count; ++i) {
        std::array<char16_t, kMaxPathLength> buffer{};
        const UINT length = DragQueryFileW(drop, i, buffer.data(), kMaxPathLength);
        const Quarn::UniversalPath path =
            Quarn::UniversalPath::FromPlatform(Quarn::unistring(std::u16string(buffer.data(), length)));
        const int remaining = static_cast<int>(count - i - 1);
        if (!AddFileToOpenBatch(path, Quarn::OVTranslationData::FTNone, remaining, {}, {})) break;
    }
    EndOpenBatch(nullptr);
    DragFinish(drop);
}
