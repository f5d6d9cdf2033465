# qv_add_tests(NAME LABEL SOURCES... LIBS libs...)
# One GoogleTest executable per library; every test in it carries LABEL, the
# name of the library's folder, so `ctest -L LABEL` runs one library's tests.
find_package(GTest REQUIRED)
include(GoogleTest)

function(qv_add_tests name label)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
