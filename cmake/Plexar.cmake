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
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT PX_SANITIZE AND NOT PX_FUZZ)
  target_compile_options(px_options INTERFACE $<$<CONFIG:Release>:-fno-semantic-interposition>)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT px_ipo_supported LANGUAGES C CXX)
  if(px_ipo_supported)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  endif()
endif()
target_include_directories(px_options INTERFACE ${PROJECT_SOURCE_DIR})

# px_add_library(NAME [DEPS ...] [EXCLUDE file.cpp ...] [SOURCES path.cpp ...]): one static
# library made of every .cpp below the calling folder but the EXCLUDEd ones (which belong to a
# library of a higher layer), plus the SOURCES named from elsewhere. Sources are globbed so that
# adding a class means adding its two files.
function(px_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;SOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  list(APPEND sources ${ARG_SOURCES})
  if(NOT sources)
    # A folder whose first sources have not arrived yet: a library of headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE px_options ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC px_options ${ARG_DEPS})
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
  add_test(NAME ${name} COMMAND ${name} --log_level=message --report_level=short)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
