# qv_add_tests(NAME LABEL SOURCES... LIBS libs...)
# One GoogleTest executable per library; every test in it carries LABEL, the
# name of the library's folder, so `ctest -L LABEL` runs one library's tests.
# Tests may drive widgets and check pixels with Qt, which the libraries
# themselves keep private: every test links it.
find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Gui Widgets Test)
include(GoogleTest)

function(qv_add_tests name label)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock
                                          GTest::gtest_main)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
