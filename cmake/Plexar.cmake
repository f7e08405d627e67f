# Build conventions shared by every library and program of the tree.

# Compile options every target of ours gets (not the dependencies).
add_library(px_options INTERFACE)
target_compile_options(px_options INTERFACE
  -Wall -Wextra -ffp-contract=off -fno-fast-math -msse2)
if(PX_WERROR)
  target_compile_options(px_options INTERFACE -Werror)
endif()
if(PX_SANITIZE)
  target_compile_options(px_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(px_options INTERFACE -fsanitize=address,undefined)
endif()
if(PX_TSAN)
  if(PX_SANITIZE OR PX_FUZZ)
    message(FATAL_ERROR "PX_TSAN cannot be combined with PX_SANITIZE or PX_FUZZ")
  endif()
  target_compile_options(px_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(px_options INTERFACE -fsanitize=thread)
endif()
if(PX_FUZZ)
  # Every library carries libFuzzer's coverage hooks; each fuzz target adds the fuzzer's main.
  target_compile_options(px_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(px_options INTERFACE -fsanitize=address,undefined)
endif()
# Release builds with GCC (the plug-in, the renderer, the benchmarks): link-time optimisation
# across the static libraries, and calls between our own functions bound at compile time
# (nothing interposes them). Neither changes a floating-point result: -ffp-contract=off and
# -fno-fast-math hold for every unit, and the renders stay bit for bit the same.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT PX_SANITIZE AND NOT PX_TSAN AND NOT PX_FUZZ)
  target_compile_options(px_options INTERFACE $<$<CONFIG:Release>:-fno-semantic-interposition>)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT px_ipo_supported LANGUAGES C CXX)
  if(px_ipo_supported)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  endif()
endif()
target_include_directories(px_options INTERFACE ${PROJECT_SOURCE_DIR})

# The layer table (cmake/layers.txt): PX_LAYERS lists the layers bottom to top; PX_LAYER_PATHS_<layer>
# holds the paths that feed each and PX_LAYER_FOLDERS_<layer> the folders they name
# ("PX_VST/common/"); PX_LAYER_FOLDERS holds every folder of the table, in table order. Read once,
# at inclusion.
set(PX_LAYER_TABLE ${PROJECT_SOURCE_DIR}/cmake/layers.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PX_LAYER_TABLE})
set(PX_LAYERS)
set(PX_LAYER_FOLDERS)
file(STRINGS ${PX_LAYER_TABLE} px_table_lines)
foreach(line IN LISTS px_table_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(POP_FRONT fields layer)
  if(layer STREQUAL "-")
    list(APPEND PX_LAYER_PATHS_- ${fields}) # files of no layer library
  elseif(NOT layer IN_LIST PX_LAYERS)
    list(APPEND PX_LAYERS ${layer})
    set(PX_LAYER_PATHS_${layer})
    set(PX_LAYER_FOLDERS_${layer})
  endif()
  if(NOT layer STREQUAL "-")
    list(APPEND PX_LAYER_PATHS_${layer} ${fields})
  endif()
  foreach(path IN LISTS fields)
    string(FIND "${path}" "/" slash REVERSE)
    math(EXPR slash "${slash} + 1")
    string(SUBSTRING "${path}" 0 ${slash} folder)
    list(APPEND PX_LAYER_FOLDERS ${folder})
    list(APPEND PX_LAYER_FOLDERS_${layer} ${folder})
  endforeach()
  list(REMOVE_DUPLICATES PX_LAYER_FOLDERS_${layer})
endforeach()
list(REMOVE_DUPLICATES PX_LAYER_FOLDERS)

# px_layer_of(OUT FILE): the layer of a file given relative to the project root ("" when no path
# of the table matches, "-" for a file of no layer): the layer of the longest matching path.
function(px_layer_of out file)
  set(best "")
  set(best_length 0)
  foreach(layer IN LISTS PX_LAYERS ITEMS -)
    foreach(path IN LISTS PX_LAYER_PATHS_${layer})
      string(LENGTH "${path}" length)
      string(SUBSTRING "${file}" 0 ${length} head)
      if(head STREQUAL path AND length GREATER best_length)
        set(best ${layer})
        set(best_length ${length})
      endif()
    endforeach()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# px_add_layers(): one library per layer of the table, bottom to top, made of the files the table
# gives it, so that a new file lands in its layer by its folder and name alone. A layer with
# sources is a static library; one with headers only, or with no files yet, an interface library.
# Each links the layer below it. Every include names its header from the project root
# ("PX_View/core/PX_ViewMan.h"), the one include directory, which comes with px_options.
function(px_add_layers)
  # Every file of the table's folders, sorted into the layers.
  foreach(layer IN LISTS PX_LAYERS)
    set(files_${layer})
  endforeach()
  set(files)
  foreach(folder IN LISTS PX_LAYER_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
         ${PROJECT_SOURCE_DIR}/${folder}*.cpp ${PROJECT_SOURCE_DIR}/${folder}*.h)
    list(APPEND files ${found})
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(SORT files)
  foreach(file IN LISTS files)
    px_layer_of(layer ${file})
    list(APPEND files_${layer} ${PROJECT_SOURCE_DIR}/${file})
  endforeach()

  set(below "")
  foreach(layer IN LISTS PX_LAYERS)
    set(sources ${files_${layer}})
    list(FILTER sources INCLUDE REGEX "[.]cpp$")
    if(sources)
      add_library(${layer} STATIC ${files_${layer}})
      set(scope PUBLIC)
    else()
      add_library(${layer} INTERFACE ${files_${layer}})
      set(scope INTERFACE)
    endif()
    target_link_libraries(${layer} ${scope} px_options ${below})
    set(below ${layer})
  endforeach()
endfunction()

# px_add_library was one library per folder; the layers of cmake/layers.txt took its place.
function(px_add_library name)
  message(FATAL_ERROR "px_add_library(${name}): libraries follow the layers now; add the folder "
                      "or its file prefixes to a layer of cmake/layers.txt instead")
endfunction()

# px_add_test_program(NAME FOLDER LIBS ...): one Boost.Test program per subsystem,
# made of every *_test.cpp in FOLDER plus the shared runner, registered with ctest.
function(px_add_test_program name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB_RECURSE cases CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  if(NOT cases)
    return() # the program exists once its first test file does
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} px_test_support)
  # A test file is Boost.Test's macros around calls into the libraries, and with the sanitizers
  # the costliest part of a cold build: its own code is compiled without optimisation (half the
  # compile time of -O1 on a sample of eight test files, a quarter of -O2), while the libraries it
  # tests keep their build type's optimisation, so what runs long still runs optimised.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
  add_test(NAME ${name} COMMAND ${name} --log_level=message --report_level=short)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1;TSAN_OPTIONS=second_deadlock_stack=1")
endfunction()

# The test program of a tool, kept beside the tool's sources: it runs the built TOOL as a user
# would and gets its path as the definition DEFINE; further arguments are libraries it links.
function(px_add_tool_test name source tool define)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE px_test_support ${ARGN})
  target_compile_definitions(${name} PRIVATE ${define}="$<TARGET_FILE:${tool}>")
  add_dependencies(${name} ${tool})
  add_test(NAME ${name} COMMAND ${name} --log_level=message --report_level=short)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
