#include "dbcore/KTEngine.h"

namespace Quarn {

namespace {
unistring sDefaultExtension;
bool sClientOnlySharing = false;
} // namespace

void KTEngine::SetDefaultExtension(const unistring& extension) {
    sDefaultExtension = extension;
}

const unistring& KTEngine::GetDefaultExtension() {
    return sDefaultExtension;
}

void KTEngine::SetClientOnlySharing(bool on) {
    sClientOnlySharing = on;
}

bool KTEngine::IsClientOnlySharing() {
    return sClientOnlySharing;
}

} // namespace Quarn
