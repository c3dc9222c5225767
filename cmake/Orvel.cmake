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
endfunction()

function(ov_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name})
    # Tests find the built language folders and the fixtures through these, and
    # never write into the real configuration folder of whoever runs them.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "OV_TEST_BIN_DIR=${OV_BIN_DIR};OV_TEST_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures;OV_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${name}")
endfunction()
