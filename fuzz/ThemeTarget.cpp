// The stored theme of a layout: its style values and pictures, read from the
// bytes of the record as a layout's boxes read it on every open of a window.
#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "ScratchSolution.h"

#include "dbcore/KTKeyConstants.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"

using namespace Quarn;

namespace {

Fuzz::ScratchSolution* gFile = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static Fuzz::ScratchSolution file;
    gFile = &file;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const KTKey<255> record = gFile->LayoutPath(KLayoutStyleDefs);
    gFile->Put(record, Fuzz::AsText(data, size));
    OVLayout form(gFile->fileUser->GetLayoutCatalog(), gFile->layout);
    ThemeDef theme;
    if (ThemeDef::ReadLayoutTheme(form, theme).IsError()) {
        if (!theme.IsEmpty()) Fuzz::Fail("a damaged theme left values behind");
        return 0;
    }
    for (int32_t type = -1; type < 64; ++type)
        (void)theme.GetStyle(type);
    ThemeDef::Picture picture;
    for (uint64_t key = 0; key < 4; ++key)
        (void)ThemeDef::ReadLayoutPicture(form, key, picture);
    // What was read is written as it came and reads again.
    if (!theme.IsEmpty() && !ThemeDef::WriteLayoutTheme(form, theme).IsError()) {
        ThemeDef again;
        if (ThemeDef::ReadLayoutTheme(form, again).IsError()) Fuzz::Fail("a theme written back does not read");
    }
    return 0;
}
