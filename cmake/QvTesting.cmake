# qv_add_tests(NAME LABEL SOURCES... LIBS libs...)
# One GoogleTest executable per library; every test in it carries LABEL, the
# name of the library's folder, so `ctest -L LABEL` runs one library's tests.
# CTest runs each suite of the program as one test, named PROGRAM:SUITE
# (cmake/QvTestSuites.cmake), so `ctest -R Suite` still picks one suite.
# Tests may drive widgets and check pixels with Qt, which the libraries
# themselves keep private: every test links it.
find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Gui Widgets Test)
# Qt's test library hands every program the absolute paths of its source and
# build folders (for a lookup our tests never use); paths in the compile
# line would keep the compiler cache from serving a clone in another folder.
get_target_property(qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${qt_test_definitions}")

function(qv_add_tests name label)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock
                                          GTest::gtest_main)
    # Test code runs little and compiles much: unoptimised it compiles in a
    # third less time, and the sanitizers check it all the same.
    if(QV_SANITIZE)
        target_compile_options(${name} PRIVATE -O0)
    endif()
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(QV_TEST_EXECUTABLE [==[$<TARGET_FILE:${name}>]==])
set(QV_TEST_NAME ${name})
set(QV_TEST_LABEL ${label})
set(QV_SUITES_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])
set(QV_TEST_CONFIG_HOME [==[${CMAKE_BINARY_DIR}/test-config]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/QvTestSuites.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
