#pragma once

// Dialogs and messages come from the resource module the build made.

#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

inline void UseEnglishModule() {
    const char* bin = std::getenv("OV_TEST_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    std::shared_ptr<const Quarn::ResourceModule> module;
    ASSERT_EQ(Quarn::ResourceModule::Load(Quarn::UniversalPath::FromPlatform(std::string(bin) + "/English/OVRsrc.DLL"),
                                          module)
                  .GetError(),
              0);
    Quarn::ResourceModule::SetCurrent(module);
}
// The built English resource module made current for as long as it lives:
// the export dialogs read their type lists and templates from it.
class EnglishModule {
public:
    EnglishModule() : mPrevious(Quarn::ResourceModule::GetCurrent()) {
        const char* bin = std::getenv("OV_TEST_BIN_DIR");
        std::shared_ptr<const Quarn::ResourceModule> english;
        const auto path = Quarn::UniversalPath::FromPlatform(std::string(bin ? bin : ".") + "/English/OVRsrc.DLL");
        EXPECT_EQ(Quarn::ResourceModule::Load(path, english).GetError(), 0);
        Quarn::ResourceModule::SetCurrent(english);
    }
    ~EnglishModule() { Quarn::ResourceModule::SetCurrent(mPrevious); }
    EnglishModule(const EnglishModule&) = delete;
    EnglishModule& operator=(const EnglishModule&) = delete;

private:
    std::shared_ptr<const Quarn::ResourceModule> mPrevious;
};
