# qv_add_tests(NAME LABEL SOURCES... LIBS libs...)
# One GoogleTest executable per library; every test in it carries LABEL, the
# name of the library's folder, so `ctest -L LABEL` runs one library's tests.
# CTest runs each suite of the program as one test, named PROGRAM:SUITE
# (cmake/QvTestSuites.cmake), so `ctest -R Suite` still picks one suite.
# Tests may drive widgets and check pixels with Qt, which the libraries
# themselves keep private: every test links it.
find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Gui Widgets Test)

function(qv_add_tests name label)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock
                                          GTest::gtest_main)
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(QV_TEST_EXECUTABLE [==[$<TARGET_FILE:${name}>]==])
set(QV_TEST_NAME ${name})
set(QV_TEST_LABEL ${label})
set(QV_SUITES_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/QvTestSuites.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
