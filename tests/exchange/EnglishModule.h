#pragma once

// The dialogs of an import come from the resource module the build made.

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
