#pragma once

#include "basekit/unistring.h"

#include <cstdint>

namespace Quarn {

/// What the engine knows of the program that runs it: its product and display
/// names, its kind and the version its folders and certificates are kept under.
class ApplicationInfo {
public:
    /// The version of the engine's per-version folders.
    static constexpr const char16_t* kVersionText = u"14.0";

    static ApplicationInfo& GetInstance();

    void SetApplicationInfo(const unistring& product, const unistring& name, int32_t type);
    const unistring& GetProduct() const { return mProduct; }
    const unistring& GetApplicationName() const { return mName; }
    /// 0 until the program sets it; the desktop client is 2.
    int32_t GetApplicationType() const { return mType; }
    unistring GetVersionText() const { return kVersionText; }

private:
    ApplicationInfo() = default;

    unistring mProduct;
    unistring mName;
    int32_t mType{0};
};

} // namespace Quarn
