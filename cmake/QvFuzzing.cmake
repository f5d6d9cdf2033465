# qv_add_fuzzer(NAME SOURCES sources... LIBS libs...)
# A libFuzzer target: its sources get the fuzzer's main and instrumentation,
# and it links the libraries it feeds. Fuzzing needs clang and
# -DQV_FUZZ=ON; QV_FUZZING says whether both hold, and the libraries a
# target feeds are then built with coverage instrumentation by their folder.
set(QV_FUZZING OFF)
if(QV_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(QV_FUZZING ON)
endif()

function(qv_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
