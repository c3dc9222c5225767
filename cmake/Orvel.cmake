# One static library per folder; tests are one binary per subsystem or platform library.

function(ov_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    list(FILTER ARG_SOURCES INCLUDE REGEX "\\.cpp$")
    if(NOT ARG_SOURCES)
        # A layer with headers only so far.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/platform)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    ov_batched(${name})
endfunction()

# Compiles a target's files in batches of eight, one compiler run per batch, when
# OV_UNITY_BUILD is on: most of a file's compile goes to the standard, GoogleTest
# and platform headers it shares with its neighbours. Files of one batch share one
# translation unit, so helpers in their anonymous namespaces need names of their
# own within the target, or the file opts out with SKIP_UNITY_BUILD_INCLUSION
# (cmake/Batches.cmake lists the system's files that opt out).
include(${CMAKE_CURRENT_LIST_DIR}/Batches.cmake)

# With OV_PRECOMPILED_HEADERS, the standard library's headers that most batches
# include, and GoogleTest's in a test binary, are compiled once, into a precompiled
# header every library shares (ov_pch) and one every test binary shares
# (ov_pch_test). Only standard and GoogleTest headers go in: no macro of the
# system's own or of a C library changes what a source sees.
set(OV_PCH_HEADERS <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
    <cstring> <deque> <filesystem> <functional> <limits> <map> <memory> <mutex> <optional>
    <set> <sstream> <string> <string_view> <unordered_map> <unordered_set> <utility>
    <variant> <vector>)
if(OV_PRECOMPILED_HEADERS)
    add_library(ov_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
    target_precompile_headers(ov_pch PRIVATE ${OV_PCH_HEADERS})
    add_library(ov_pch_test STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
    target_link_libraries(ov_pch_test PRIVATE GTest::gtest)
    target_precompile_headers(ov_pch_test PRIVATE ${OV_PCH_HEADERS} <gtest/gtest.h>)
endif()

function(ov_batched name)
    cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${OV_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
    if(OV_PRECOMPILED_HEADERS)
        if(ARG_TEST)
            target_precompile_headers(${name} REUSE_FROM ov_pch_test)
        else()
            target_precompile_headers(${name} REUSE_FROM ov_pch)
        endif()
    endif()
    get_target_property(sources ${name} SOURCES)
    foreach(source ${sources})
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
        if(relative IN_LIST OV_UNBATCHED)
            set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()

# A test binary. SHARDS n runs a long binary as n CTest tests, each a share of its
# cases (GoogleTest's sharding), so that `ctest -j` spreads it over the cores; a
# binary is split so that no entry takes much more than 40 s of CPU in the Debug tree.
# A test that hangs fails after 300 s; the sanitized tree runs every test some three
# times slower, so its entries get three times the time.
if(OV_SANITIZE)
    set(OV_TEST_TIMEOUT 900)
else()
    set(OV_TEST_TIMEOUT 300)
endif()
function(ov_test name)
    cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPS;ALONE" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} ov_test_main GTest::gtest)
    ov_batched(${name} TEST)
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
    endif()
    # ALONE names test suites too long to share an entry: each runs as an entry of
    # its own (name-Suite), and the other entries leave them out.
    set(rest "")
    if(ARG_ALONE)
        list(JOIN ARG_ALONE ".*:" alone)
        set(rest "GTEST_FILTER=-${alone}.*;")
        foreach(suite ${ARG_ALONE})
            ov_test_entry(${name} ${name}-${suite} "GTEST_FILTER=${suite}.*;")
        endforeach()
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
        if(ARG_SHARDS EQUAL 1)
            ov_test_entry(${name} ${name} "${rest}")
        else()
            ov_test_entry(${name} ${name}-${shard}
                "${rest}GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard};")
        endif()
    endforeach()
endfunction()

# One CTest entry running the binary `name` with the GoogleTest settings in `gtest`.
function(ov_test_entry name test gtest)
    add_test(NAME ${test} COMMAND ${name})
    # Tests find the built language folders and the fixtures through these, and
    # never write into the real configuration folder of whoever runs them, nor
    # meet the session bus of whoever runs them (a test that needs a bus starts one).
    set_tests_properties(${test} PROPERTIES TIMEOUT ${OV_TEST_TIMEOUT} ENVIRONMENT
        "${gtest}OV_TEST_BIN_DIR=${OV_BIN_DIR};FONTCONFIG_FILE=${OV_FONTS_CONF};OV_TEST_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures;OV_TEST_RUN_SCRIPTS=${PROJECT_SOURCE_DIR}/samples/runs;OV_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${test};XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data/${test};DBUS_SESSION_BUS_ADDRESS=;DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/system_bus_socket")
endfunction()

# A subsystem of the system's own code: one static library of the folder's sources,
# with src/ as its include root. PUBLIC names the libraries its headers stand on (the
# platform layers, and the subsystems whose headers its own headers include); PRIVATE
# the subsystems only its sources call. DEPS is the older name of PUBLIC. A subsystem
# links exactly what it calls, so the link graph (scripts/subsystem-graph.sh) shows who
# stands on whom; a call that climbs back up goes through an interface declared below.
function(ov_subsystem name)
    cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC;PRIVATE" ${ARGN})
    # A subsystem's inner folders (docwindow/controllers, layout/render/boxes) belong to it.
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    # The platform entry (main.cpp) belongs to the program, not to the library.
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    # The subsystems still in a circle (docs/architecture.md) call each other in long
    # chains; the linker scans a static library once per appearance, so the circle is
    # repeated on the link line until every chain is resolved.
    set_property(TARGET ${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 6)
    ov_batched(${name})
    set_property(GLOBAL APPEND PROPERTY OV_SUBSYSTEMS ${name})
endfunction()
