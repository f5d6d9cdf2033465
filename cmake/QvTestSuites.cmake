# Run by CTest (a test include file): registers one test per GoogleTest
# suite of QV_TEST_EXECUTABLE, each running its suite's cases in one
# process. Starting a sanitized test program costs about half a second of
# processor time, which per case was a third of the whole run. A suite of
# more than QV_CASES_PER_PROCESS cases is split into shards (PROGRAM:SUITE#i)
# so that no single long suite holds up the end of a run on few cores.
# Every test sees QV_TEST_CONFIG_HOME as its XDG_CONFIG_HOME, so that what
# the desktop's dialogs and LibreOffice keep there stays out of the user's.
# Inputs: QV_TEST_EXECUTABLE, QV_TEST_NAME, QV_TEST_LABEL, QV_SUITES_FILE,
# QV_TEST_CONFIG_HOME.

set(QV_CASES_PER_PROCESS 8)

if(NOT EXISTS "${QV_TEST_EXECUTABLE}")
    add_test("${QV_TEST_NAME}_NOT_BUILT" "${QV_TEST_NAME}_NOT_BUILT")
    return()
endif()

# The list is made again only when the program or this script changed since.
if(NOT EXISTS "${QV_SUITES_FILE}" OR "${QV_TEST_EXECUTABLE}" IS_NEWER_THAN "${QV_SUITES_FILE}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${QV_SUITES_FILE}")
    set(ENV{QT_QPA_PLATFORM} offscreen)
    execute_process(
        COMMAND "${QV_TEST_EXECUTABLE}" --gtest_list_tests
        OUTPUT_VARIABLE listing
        RESULT_VARIABLE result
        TIMEOUT 120)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${QV_TEST_EXECUTABLE} could not list its tests (${result})")
    endif()
    # Suite lines start in the first column ("Suite." or "Prefix/Suite/0.
    # # TypeParam = ..."); the cases below them are indented. List
    # separators and brackets in comments must not split the lines.
    string(REGEX REPLACE "[][;]" "_" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #][^ ]*)\\.")
            set(suite "${CMAKE_MATCH_1}")
            list(APPEND suites "${suite}")
            set(cases_${suite} 0)
        elseif(line MATCHES "^  [^ ]")
            math(EXPR cases_${suite} "${cases_${suite}} + 1")
        endif()
    endforeach()
    set(environment "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${QV_TEST_CONFIG_HOME}")
    set(script "")
    foreach(suite IN LISTS suites)
        set(test "${QV_TEST_NAME}:${suite}")
        set(command "[==[${QV_TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==]")
        set(properties "LABELS ${QV_TEST_LABEL} TIMEOUT 3000")
        math(EXPR shards "(${cases_${suite}} + ${QV_CASES_PER_PROCESS} - 1) / ${QV_CASES_PER_PROCESS}")
        if(shards LESS_EQUAL 1)
            string(APPEND script "add_test([==[${test}]==] ${command})\n"
                "set_tests_properties([==[${test}]==] PROPERTIES ${properties}"
                " ENVIRONMENT [==[${environment}]==])\n")
        else()
            math(EXPR last "${shards} - 1")
            foreach(index RANGE ${last})
                string(APPEND script "add_test([==[${test}#${index}]==] ${command})\n"
                    "set_tests_properties([==[${test}#${index}]==] PROPERTIES ${properties}"
                    " ENVIRONMENT [==[${environment};GTEST_TOTAL_SHARDS=${shards};"
                    "GTEST_SHARD_INDEX=${index}]==])\n")
            endforeach()
        endif()
    endforeach()
    file(WRITE "${QV_SUITES_FILE}" "${script}")
endif()
include("${QV_SUITES_FILE}")
