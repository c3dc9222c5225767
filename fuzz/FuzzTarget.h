#pragma once

// What every fuzz target defines. libFuzzer calls them when the target is built
// with it (OV_FUZZ); otherwise FuzzReplay.cpp does, over the files it is given.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
