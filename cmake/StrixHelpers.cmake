# Helpers that keep each folder's CMakeLists.txt to a few lines.
#
# In <folder>/CMakeLists.txt:
#   strix_add_library(LIBS Qt5::Core strix-utils)
#   strix_add_tests(LIBS strix-testing)
#
# The library is named after the folder: common/<x> builds strix-<x>, any
# other <a>/<b> builds strix-<a>-<b> (debugger/responses -> strix-debugger-responses),
# so the two "responses" folders cannot clash. Tests are registered with CTest as
# <name>/<test>, so `ctest -R '^streams/'` runs the tests of common/streams.

# Sanitizers first, so that every target below is built with them.
if(STRIX_SANITIZE)
    set(sanitize -fsanitize=address,undefined -fno-sanitize=vptr
        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${sanitize})
    add_link_options(${sanitize})
endif()
# Relative relocations packed: the sanitizer's tables put millions of them in
# every test program, which packed take a third less disk; in the program
# itself the loader reads a few kilobytes at start-up instead of the half
# megabyte of its plain table.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" STRIX_HAVE_PACKED_RELOCATIONS)
if(STRIX_HAVE_PACKED_RELOCATIONS)
    add_link_options(-Wl,-z,pack-relative-relocs)
endif()

set(STRIX_PCH_HEADER ${CMAKE_SOURCE_DIR}/cmake/strix_pch.h)
set(STRIX_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/cmake/lsan.supp)

# The layer table (cmake/layers.txt): every library may link only libraries of
# its own layer or below, and the model layers link no widgets.
# scripts/check-layers holds the #include lines to the same table.
set(STRIX_MODEL_TOP_LAYER 7)
# Qt modules that bring widgets with them.
set(STRIX_WIDGET_LIBRARIES Qt5::Widgets Qt5::Svg Qt5::PrintSupport Qt5::OpenGL)
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/layers.txt strix_layer_lines)
foreach(line IN LISTS strix_layer_lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    if(line MATCHES "^([0-9]+)[^:]*:(.*)$")
        set(level ${CMAKE_MATCH_1})
        string(REGEX REPLACE "[ \t]+" ";" members "${CMAKE_MATCH_2}")
        foreach(folder IN LISTS members)
            if(folder)
                set_property(GLOBAL PROPERTY STRIX_LAYER_OF_FOLDER_${folder} ${level})
            endif()
        endforeach()
    endif()
endforeach()

# The folder (as in cmake/layers.txt) a library of ours is built from, or ""
# for targets that are not ours.
function(strix_folder_of_library out lib)
    get_property(folder GLOBAL PROPERTY STRIX_FOLDER_OF_LIBRARY_${lib})
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Refuses a LIBS entry of a higher layer, and widget modules below the GUI.
function(strix_check_layer_links folder target)
    get_property(level GLOBAL PROPERTY STRIX_LAYER_OF_FOLDER_${folder})
    if(NOT level)
        message(FATAL_ERROR "${folder}: no layer in cmake/layers.txt")
    endif()
    foreach(lib IN LISTS ARGN)
        set(dest "")
        set(dest_level "")
        if(lib IN_LIST STRIX_WIDGET_LIBRARIES AND level LESS_EQUAL STRIX_MODEL_TOP_LAYER)
            set(dest "${lib}")
            math(EXPR dest_level "${STRIX_MODEL_TOP_LAYER} + 1")
        else()
            strix_folder_of_library(dest ${lib})
            if(dest)
                get_property(dest_level GLOBAL PROPERTY STRIX_LAYER_OF_FOLDER_${dest})
            endif()
        endif()
        if(dest_level AND dest_level GREATER level)
            message(FATAL_ERROR "${target} (${folder}, layer ${level}) links ${lib}"
                " (${dest}, layer ${dest_level}): a library links only its own"
                " layer or below (cmake/layers.txt)")
        endif()
    endforeach()
endfunction()

# The library each folder of the table builds, known before any is defined.
foreach(line IN LISTS strix_layer_lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    if(line MATCHES "^[0-9]+[^:]*:(.*)$")
        string(REGEX REPLACE "[ \t]+" ";" members "${CMAKE_MATCH_1}")
        foreach(folder IN LISTS members)
            if(folder)
                string(REGEX REPLACE "^common/" "" name "${folder}")
                string(REPLACE "/" "-" name "${name}")
                set_property(GLOBAL PROPERTY STRIX_FOLDER_OF_LIBRARY_strix-${name} ${folder})
            endif()
        endforeach()
    endif()
endforeach()
set_property(GLOBAL PROPERTY STRIX_FOLDER_OF_LIBRARY_kiv-util-gui gui-util)

# The short name of the folder being processed.
function(strix_folder_name out)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "^common/" "" rel "${rel}")
    string(REGEX REPLACE "/tests$" "" rel "${rel}")
    string(REPLACE "/" "-" rel "${rel}")
    set(${out} ${rel} PARENT_SCOPE)
endfunction()

# The warnings every target of ours is built with, the plain C programs too;
# with STRIX_WERROR each fails the build.
function(strix_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(STRIX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Flags every target of ours gets.
function(strix_target_defaults target)
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${STRIX_GENERATED_DIR})
    strix_target_warnings(${target})
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_BYTEARRAY QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
        QT_DEPRECATED_WARNINGS_SINCE=0x050F00)
endfunction()

# Sources of a folder: every .cpp, .h, .qrc and .ui directly in it.
function(strix_folder_sources out)
    file(GLOB srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc
        ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
    set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# strix_add_library([SHARED] [NAME target] [SOURCES extra...] [LIBS libs...])
# Builds the folder's library from every source file in the folder (not its
# tests/ subfolder) and links LIBS publicly. Adds tests/ when it exists.
function(strix_add_library)
    cmake_parse_arguments(ARG "SHARED" "NAME" "SOURCES;LIBS" ${ARGN})
    strix_folder_name(folder)
    if(ARG_NAME)
        set(target ${ARG_NAME})
    else()
        set(target strix-${folder})
    endif()
    file(RELATIVE_PATH layer_folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT layer_folder MATCHES "^(testing|bench|fuzz)(/|$)")
        strix_check_layer_links(${layer_folder} ${target} ${ARG_LIBS})
    endif()
    strix_folder_sources(srcs)
    set(code ${srcs})
    list(FILTER code INCLUDE REGEX "\\.(cpp|c)$")
    if(NOT code AND NOT ARG_SOURCES)
        # A folder that has its CMakeLists.txt but no code yet: an interface
        # target, so that those who link it already configure and build.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${STRIX_GENERATED_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_LIBS})
        set_property(DIRECTORY PROPERTY STRIX_FOLDER_TARGET ${target})
        set_property(GLOBAL APPEND PROPERTY STRIX_ALL_LIBRARIES ${target})
        return()
    endif()
    if(ARG_SHARED)
        add_library(${target} SHARED ${srcs} ${ARG_SOURCES})
        set_target_properties(${target} PROPERTIES
            CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
        # The library's calls and virtual tables reach its own functions
        # without a look-up by the loader, as Qt's own libraries do; every
        # caller is built position independent (Qt demands it), so the
        # address of a function stays one.
        target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions -Wl,-O1)
    elseif(STRIX_SHARED_LIBS)
        add_library(${target} SHARED ${srcs} ${ARG_SOURCES})
        # No <target>_EXPORTS define: the objects compile as the static
        # build's do and come from the same compiler cache.
        set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
    else()
        add_library(${target} STATIC ${srcs} ${ARG_SOURCES})
    endif()
    strix_target_defaults(${target})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    # The shared header is Qt's; a library that links nothing (plain C++
    # code such as the hash) has no Qt include path to compile it with.
    if(STRIX_PCH AND STRIX_LIBRARY_PCH AND ARG_LIBS)
        target_precompile_headers(${target} PRIVATE ${STRIX_PCH_HEADER})
    endif()
    set_property(DIRECTORY PROPERTY STRIX_FOLDER_TARGET ${target})
    set_property(GLOBAL APPEND PROPERTY STRIX_ALL_LIBRARIES ${target})
    if(STRIX_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
        add_subdirectory(tests)
    endif()
endfunction()

# strix_add_program(<name> [SOURCES ...] [LIBS ...])
# A deliverable program built from every source file in the folder.
function(strix_add_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(ARG_SOURCES)
        set(srcs ${ARG_SOURCES})
    else()
        strix_folder_sources(srcs)
    endif()
    add_executable(${name} ${srcs})
    strix_target_defaults(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(STRIX_PCH)
        target_precompile_headers(${name} PRIVATE ${STRIX_PCH_HEADER})
    endif()
endfunction()

# One precompiled header shared by every test program, so tests cost one
# compile of their own source each.
if(STRIX_BUILD_TESTS AND NOT TARGET strix-test-pch)
    add_library(strix-test-pch STATIC ${CMAKE_SOURCE_DIR}/cmake/strix_pch.cpp)
    strix_target_defaults(strix-test-pch)
    target_link_libraries(strix-test-pch PUBLIC
        Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Network Qt5::Xml Qt5::Concurrent Qt5::Test)
    if(STRIX_PCH)
        target_precompile_headers(strix-test-pch PRIVATE ${STRIX_PCH_HEADER})
    endif()
endif()

# What the sanitizer build's tests run with.
set(STRIX_ASAN_OPTIONS "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0")

# strix_fill_freed_memory(<test>): the test's freed memory is overwritten in
# the sanitizer build. A freed object handed to code the sanitizer does not
# instrument (Qt's, a QPointer made of it) then fails there, rather than
# reading what was left in it.
function(strix_fill_freed_memory test)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
        "ASAN_OPTIONS=${STRIX_ASAN_OPTIONS}:max_free_fill_size=4096:free_fill_byte=190")
endfunction()

# strix_add_test(<name> SOURCES ... [LIBS ...] [ENV VAR=value...] [TIMEOUT s])
# One Qt Test program linked against the folder's library and LIBS; registered
# as <folder>/<name> and run with the offscreen platform.
function(strix_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    strix_folder_name(folder)
    get_property(lib DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/.. PROPERTY STRIX_FOLDER_TARGET)
    set(exe ${folder}-${name})
    add_executable(${exe} ${ARG_SOURCES})
    strix_target_defaults(${exe})
    target_link_libraries(${exe} PRIVATE ${lib} ${ARG_LIBS} strix-test-pch)
    set_target_properties(${exe} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${folder}
        OUTPUT_NAME ${name})
    if(STRIX_PCH)
        target_precompile_headers(${exe} REUSE_FROM strix-test-pch)
    endif()
    add_test(NAME ${folder}/${name} COMMAND ${exe}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # A bound against a test that hangs, not a measure of how long one may
    # take: the heaviest tests (the profiler's scenes) took up to 130 s each
    # in the sanitizer build when CTest ran 15 of them beside 15 busy loops
    # on 15 cores (scripts/test --loaded), and some 40 s on a quiet machine.
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    # Qt's own bound of a test function (five minutes unless told) follows.
    math(EXPR function_timeout "${ARG_TIMEOUT} * 1000")
    set(env QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
        QTEST_FUNCTION_TIMEOUT=${function_timeout}
        "ASAN_OPTIONS=${STRIX_ASAN_OPTIONS}"
        "LSAN_OPTIONS=suppressions=${STRIX_LSAN_SUPPRESSIONS}:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        ${ARG_ENV})
    set_tests_properties(${folder}/${name} PROPERTIES
        ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT} LABELS ${folder})
endfunction()

# A test again on an X display: its command run through testing/on-x-server,
# which starts an X server of the test's own and exits with 77 where none
# can be started (SKIP_RETURN_CODE 77 makes that a skip), with the
# environment strix_x_server_environment makes of the offscreen one: the
# xcb platform without OpenGL, and no leak check (the X libraries that the
# platform loads and unloads leave memory that the check cannot name; the
# offscreen run checks for leaks).
set(STRIX_ON_X_SERVER ${CMAKE_SOURCE_DIR}/testing/on-x-server)
function(strix_x_server_environment out)
    set(env ${ARGN})
    list(FILTER env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
    list(APPEND env QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none
        "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:detect_stack_use_after_return=0")
    set(${out} "${env}" PARENT_SCOPE)
endfunction()

# strix_add_tests([LIBS ...] [EXCEPT tst_<x>...])
# Every tests/tst_<x>.cpp but those EXCEPT names becomes the test <folder>/tst_<x>.
function(strix_add_tests)
    cmake_parse_arguments(ARG "" "" "LIBS;EXCEPT" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(src IN LISTS tests)
        get_filename_component(name ${src} NAME_WE)
        if(NOT name IN_LIST ARG_EXCEPT)
            strix_add_test(${name} SOURCES ${src} LIBS ${ARG_LIBS})
        endif()
    endforeach()
endfunction()

# strix_add_bench(<name> SOURCES ... LIBS ...): a benchmark program, built
# with the project and run by scripts/bench, never by CTest.
function(strix_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(bench-${name} ${ARG_SOURCES})
    strix_target_defaults(bench-${name})
    target_link_libraries(bench-${name} PRIVATE ${ARG_LIBS})
    set_target_properties(bench-${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench OUTPUT_NAME ${name})
endfunction()


# A test or benchmark outside screenshots/ that builds its window with the
# screenshot scenes' fixtures: their process is readied by start-up's own
# code with the build tree as the installation, and the example tree takes
# the report definitions and colour schemes from the sources.
function(strix_use_scene_fixture target)
    target_compile_definitions(${target} PRIVATE
        STRIX_BUILD_TREE="${CMAKE_BINARY_DIR}"
        YARDSTICKS_SOURCE_DIR="${CMAKE_SOURCE_DIR}/resources/yardsticks"
        STYLES_SOURCE_DIR="${CMAKE_SOURCE_DIR}/resources/styles")
    # The fixtures wait for the window as the tests do, with Qt's test tools.
    target_link_libraries(${target} PRIVATE strix-startup-app Qt5::Test)
    add_dependencies(${target} strix-icons strix-styles)
endfunction()
