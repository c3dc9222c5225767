// The path parser and converter: user-entry references ("file:", "image:",
// "ovnet:", "ovcloud:") and platform paths, taken apart and put together.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "basekit/UniversalPath.h"

using namespace Quarn;

namespace {

void Exercise(const UniversalPath& path, const unistring& name, const unistring& extension) {
    (void)path.GetName();
    (void)path.GetBaseName();
    (void)path.GetExtension();
    (void)path.GetCommandLineFormat();
    unistring platform;
    (void)path.MakePlatformSpec(platform);
    (void)path.Append(name);
    (void)path.WithExtension(extension);
    UniversalPath renamed = path;
    renamed.SetName(name);
    // Walking up ends: every step is shorter, or the top is reached.
    UniversalPath parent = path;
    for (size_t steps = 0;; ++steps) {
        UniversalPath up = parent.GetParent();
        if (up == parent || up.IsEmpty()) break;
        if (steps > path.GetPlatformFormat().size() + 2) Fuzz::Fail("GetParent never reaches the top");
        parent = up;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> pieces = Fuzz::Split(Fuzz::AsText(data, size), "\n", 3);
    const unistring text = unistring::FromUTF8(pieces[0]);
    const unistring name = pieces.size() > 1 ? unistring::FromUTF8(pieces[1]) : unistring(u"name");
    const unistring extension = pieces.size() > 2 ? unistring::FromUTF8(pieces[2]) : unistring(u"txt");

    UniversalPath entered;
    if (entered.SetUserEntryFormat(text)) {
        Exercise(entered, name, extension);
        // What a path says of itself reads back as the same path.
        UniversalPath again;
        if (!again.SetUserEntryFormat(entered.GetUserEntryFormat()) || !(again == entered))
            Fuzz::Fail("a path's user-entry form does not read back as the path");
    }
    Exercise(UniversalPath::FromPlatform(pieces[0]), name, extension);
    return 0;
}
