# qv_unity_build_all()
# Compiles the C++ sources of every target in batches: each batch is one
# translation unit that includes its files, so the headers they share are
# read and compiled once per batch instead of once per file. On a machine
# with two cores this more than halves the build.
#
# CMake's own unity builds include the files by absolute paths, which makes
# every batch a different file in each clone and keeps the compiler cache
# from serving a second checkout. These batches include their files by paths
# relative to the batch, so two clones built in their own build/ folders
# compile byte-identical batches.
#
# A file that cannot share a translation unit with its neighbours (it
# defines a macro or an internal name that another file of the target also
# defines) sets the source property QV_SEPARATE_UNIT and is compiled alone.
option(QV_UNITY_BUILD "Compile each target's sources in batches" ON)
set(QV_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")

function(qv_unity_build target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(batchable)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE)
        # A file with options of its own (such as processor extensions) must
        # not hand them to its neighbours, nor lose them.
        set(separate OFF)
        foreach(property QV_SEPARATE_UNIT COMPILE_OPTIONS COMPILE_FLAGS COMPILE_DEFINITIONS)
            get_source_file_property(value "${source}" DIRECTORY "${source_dir}" ${property})
            if(value)
                set(separate ON)
            endif()
        endforeach()
        if(NOT separate)
            list(APPEND batchable "${source}")
        endif()
    endforeach()
    list(LENGTH batchable count)
    if(count LESS 2)
        return()
    endif()

    set(unity_dir "${binary_dir}/${target}.unity")
    set(batches)
    math(EXPR last "${count} - 1")
    foreach(first RANGE 0 ${last} ${QV_UNITY_BATCH_SIZE})
        list(SUBLIST batchable ${first} ${QV_UNITY_BATCH_SIZE} members)
        set(content "")
        foreach(source IN LISTS members)
            file(RELATIVE_PATH relative "${unity_dir}" "${source}")
            string(APPEND content "#include \"${relative}\"\n")
        endforeach()
        math(EXPR number "${first} / ${QV_UNITY_BATCH_SIZE}")
        set(batch "${unity_dir}/batch${number}.cpp")
        qv_write_unity_batch("${batch}" "${content}")
        list(APPEND batches "${batch}")
    endforeach()

    set_source_files_properties(${batchable} DIRECTORY "${source_dir}" PROPERTIES HEADER_FILE_ONLY ON)
    # GCC takes every included file for a header and warns where a class in
    # it holds a type of the file's own anonymous namespace, which is sound
    # in a source file.
    set_source_files_properties(${batches} DIRECTORY "${source_dir}" PROPERTIES COMPILE_OPTIONS
                                $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    target_sources(${target} PRIVATE ${batches})
endfunction()

# Rewrites a batch only when its text changes, so configuring again does not
# rebuild what did not change.
function(qv_write_unity_batch path content)
    if(EXISTS "${path}")
        file(READ "${path}" old)
        if(old STREQUAL content)
            return()
        endif()
    endif()
    file(WRITE "${path}" "${content}")
endfunction()

# Applies qv_unity_build to every compiled target of DIRECTORY and its
# subdirectories.
function(qv_unity_build_all directory)
    if(NOT QV_UNITY_BUILD)
        return()
    endif()
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
            qv_unity_build(${target})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        qv_unity_build_all("${subdirectory}")
    endforeach()
endfunction()

# qv_separate_units(SOURCES...): files of the current folder that define an
# internal name another file of their target defines too, compiled alone.
function(qv_separate_units)
    set_source_files_properties(${ARGN} PROPERTIES QV_SEPARATE_UNIT ON)
endfunction()
