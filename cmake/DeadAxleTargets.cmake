# Helpers that give every target of the project the same flags.

function(deadaxle_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12's optimiser reports impossible sizes in std::string copies it inlines
    # (false alarms fixed in GCC 13), which would bury real warnings in release builds.
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-stringop-overflow -Wno-array-bounds)
  endif()
  if(DEADAXLE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(NOT EMSCRIPTEN)
  # The game is threaded (the job workers, HTTP, the ad network): every source is
  # compiled for threads, which also gives every source the same _REENTRANT as SDL's
  # flags, so that the shared precompiled headers below suit them all.
  add_compile_options(-pthread)
endif()

if(DEADAXLE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Test code (test executables and their support libraries) is compiled without
# optimisation in the debug configuration, with full debug information: it is
# thin, the game's libraries it drives keep their -O1, and most of its compile
# time goes to optimising the templates of GoogleTest and the JSON library (half
# of it, measured). The libraries carry line tables only (-g1 in the preset):
# enough for the sanitizers' reports, at two thirds of the compile time.
function(deadaxle_test_code target)
  deadaxle_flags(${target})
  target_compile_options(${target} PRIVATE "$<$<CONFIG:Debug>:-O0;-g>")
  set_property(GLOBAL APPEND PROPERTY DEADAXLE_TEST_CODE_TARGETS ${target})
endfunction()

# deadaxle_library(name SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One library per folder of the layout; includes are rooted at the source tree.
function(deadaxle_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  deadaxle_flags(${name})
  set_property(GLOBAL APPEND PROPERTY DEADAXLE_LIBRARY_TARGETS ${name})
endfunction()

# deadaxle_test(name SOURCES ... DEPS ... [LABELS ...] [ENV ...] [SLOW pattern ...])
# A GoogleTest executable; each test case becomes a CTest test. The cases whose
# names match a SLOW pattern (whole-game runs) also get the label `slow`, which
# `ctest -LE slow` leaves out for a quick loop, and a limit of 900 s instead of
# 300: a soak that takes 45 s on a quiet machine took more than 300 on a machine
# loaded twelve times over, and the limit is there for a hang, not for the load.
function(deadaxle_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;ENV;SLOW" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    DEADAXLE_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets"
    DEADAXLE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    DEADAXLE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  deadaxle_test_code(${name})
  include(GoogleTest)
  set(props TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
  if(ARG_ENV)
    # gtest_discover_tests splits list values of PROPERTIES, so with several
    # variables the environment is set by a script that ctest runs after the
    # discovered tests are defined.
    set(envScript "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
    file(WRITE "${envScript}"
      "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${ARG_ENV}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${envScript}")
  endif()
  if(ARG_SLOW)
    # Labelled once the cases are known, as the environment above.
    string(JOIN "|" slowPattern ${ARG_SLOW})
    set(slowLabels ${ARG_LABELS} slow)
    set(slowScript "${CMAKE_CURRENT_BINARY_DIR}/${name}_slow.cmake")
    file(WRITE "${slowScript}"
      "foreach(t IN LISTS ${name}_TESTS)\n"
      "  if(t MATCHES \"^(${slowPattern})$\")\n"
      "    set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${slowLabels}\" TIMEOUT 900)\n"
      "  endif()\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${slowScript}")
  endif()
endfunction()

# deadaxle_bench(name SOURCES ... DEPS ... [SMOKE filter] [LABELS ...])
# With the tests, each benchmark also gets a smoke run (CTest bench.<name>): the
# benchmarks that SMOKE selects (a --benchmark_filter, default all), each for one
# short iteration (DEADAXLE_BENCH_SMOKE tells them to cut their fixed counts), so
# that they keep building and running; the figures of a smoke run mean nothing.
function(deadaxle_bench name)
  cmake_parse_arguments(ARG "" "SMOKE" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE DEADAXLE_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
  deadaxle_flags(${name})
  if(DEADAXLE_TESTS)
    if(NOT ARG_SMOKE)
      set(ARG_SMOKE ".")
    endif()
    add_test(NAME bench.${name} COMMAND ${name} --benchmark_filter=${ARG_SMOKE} --benchmark_min_time=0.001)
    set(env DEADAXLE_BENCH_SMOKE=1)
    if("gl" IN_LIST ARG_LABELS)
      list(APPEND env SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0)
    endif()
    set_tests_properties(bench.${name} PROPERTIES ENVIRONMENT "${env}" LABELS "bench;${ARG_LABELS}" TIMEOUT 300)
  endif()
endfunction()

# Whether `target` links `wanted`, directly or through the libraries it links.
function(deadaxle_links target wanted out)
  set(seen)
  set(queue ${target})
  set(found FALSE)
  while(queue AND NOT found)
    list(POP_FRONT queue t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    set(deps)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND deps ${iface})
    endif()
    if(wanted IN_LIST deps)
      set(found TRUE)
    endif()
    list(APPEND queue ${deps})
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The heavy headers (the JSON library, glm, fmt, GoogleTest) are read once: every
# library that builds on runtime_core uses the precompiled header of
# runtime_precompiled, and every test-code target that does the one of
# test_precompiled (each made with the flags and definitions all its users share:
# the compiler refuses a header made with a definition its user lacks, and
# -Winvalid-pch makes that an error). Called once all targets exist.
function(deadaxle_share_precompiled_headers)
  if(NOT TARGET runtime_precompiled)
    return()
  endif()
  get_property(libraries GLOBAL PROPERTY DEADAXLE_LIBRARY_TARGETS)
  foreach(lib IN LISTS libraries)
    deadaxle_links(${lib} runtime_core links)
    if(links OR lib STREQUAL "runtime_core")
      target_precompile_headers(${lib} REUSE_FROM runtime_precompiled)
    endif()
  endforeach()
  if(TARGET test_precompiled)
    get_property(tests GLOBAL PROPERTY DEADAXLE_TEST_CODE_TARGETS)
    foreach(t IN LISTS tests)
      if(NOT t STREQUAL "test_precompiled")
        deadaxle_links(${t} runtime_core links)
        if(links)
          target_precompile_headers(${t} REUSE_FROM test_precompiled)
        endif()
      endif()
    endforeach()
  endif()
endfunction()

# Adds the listed subfolders that exist and have a CMakeLists.txt.
macro(deadaxle_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endmacro()
