# Shared build settings and helpers.

set(RW_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
# Warnings are errors in our own builds (the scripts and CI turn this on); a
# user's build stays off so a compiler's false positive cannot break it.
if(RW_WERROR)
  list(APPEND RW_WARNINGS -Werror)
endif()
set(RW_ROOT ${CMAKE_SOURCE_DIR})

if(RW_SANITIZE)
  set(RW_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${RW_SAN_FLAGS})
  # Position-dependent executables: the sanitizers' per-check data would
  # otherwise carry a dynamic relocation each, a third of every test binary
  # (the e2e tests' 525 MB, the whole tree's 11 GB) and of its link time.
  add_link_options(${RW_SAN_FLAGS} -no-pie)
endif()

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order.
function(rw_add_subdirectories dir)
  file(GLOB children RELATIVE ${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${dir}/${child} ${CMAKE_BINARY_DIR}/${dir}/${child})
    endif()
  endforeach()
endfunction()

# rw_library(NAME [DEPS ...]): a static library of every .cpp in the current folder
# (recursively); public include root is the project root, so includes read
# "engine/core/GameObject.h".
function(rw_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)  # headers only (so far)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${RW_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  # The game's libraries call each other in cycles (input, player, vehicle,
  # interaction): let the linker see each cycle a few times over.
  set_target_properties(${name} PROPERTIES LINK_INTERFACE_MULTIPLICITY 4)
  target_include_directories(${name} PUBLIC ${RW_ROOT})
  target_compile_options(${name} PRIVATE ${RW_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# An executable of every .cpp in the current folder (recursively), linked with
# DEPS; no target when the folder has no sources yet.
function(rw_folder_executable name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${RW_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# rw_test_suite(NAME DEPS ...): one test executable from every .cpp in the
# current folder, each test case registered with CTest by name.
function(rw_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  rw_folder_executable(${name} DEPS ${ARG_DEPS} GTest::gtest GTest::gmock rw_test_main)
  if(NOT TARGET ${name})
    return()
  endif()
  # The shared test main sets the test environment (assets folder, silent
  # sound driver, leak suppressions) itself.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# rw_benchmark(NAME DEPS ...): one Google Benchmark executable from the .cpp files
# of the current folder.
function(rw_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  rw_folder_executable(${name} DEPS ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
