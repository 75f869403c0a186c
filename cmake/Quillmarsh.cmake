include(GoogleTest)

# qm_unity(<target>): the product's sources are compiled as unity files of QM_UNITY_BATCH sources
# each, so that the headers they share are parsed once per batch (0: one unity file per library).
set(QM_UNITY_BATCH 8 CACHE STRING "Sources per unity file of the product libraries")
function(qm_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QM_UNITY_BATCH})
endfunction()

# qm_library(<target> [DEPS <lib>...])
# A static library of every .cpp in the calling folder (tests and benchmarks live elsewhere).
function(qm_library target)
  cmake_parse_arguments(A "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(ex IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(_src)
    add_library(${target} STATIC ${_src})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_DEPS} Threads::Threads)
    qm_unity(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS} Threads::Threads)
  endif()
endfunction()

# qm_gtest(<name> SOURCES <file>... [LIBS <lib>...] [TIMEOUT <s>] [EACH])
# One GoogleTest binary registered with CTest as qm_add_gtest registers it.
function(qm_gtest name)
  cmake_parse_arguments(A "EACH" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  if(TARGET qm_data)
    add_dependencies(${name} qm_data)
  endif()
  set(_flags)
  if(A_EACH)
    set(_flags EACH)
  endif()
  qm_add_gtest(${name} TIMEOUT ${A_TIMEOUT} ${_flags})
endfunction()

# qm_add_gtest(<target> [TIMEOUT <s>] [EACH])
# Registers a GoogleTest binary with CTest. tests/RunTest.sh runs it from a private folder that
# holds what the build put in bin/ (the data files it reads) and in the test's own folder, so whatever it writes beside itself
# or in its working folder goes away with that folder, on a display of its own (an Xvfb of its own:
# no test shares the pointer, keys or server with another running at the same time). EACH: one CTest entry, and one process, per
# test, so that ctest -j runs them side by side; the TIMEOUT is then each test's.
function(qm_add_gtest target)
  cmake_parse_arguments(A "EACH" "TIMEOUT" "" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  # Sanitized programs run several times slower. The waits of a road test grow with the
  # machine's load (tests/WaitBound.h, up to four times): its bound as a whole grows too.
  if(QM_ASAN OR QM_TSAN)
    math(EXPR A_TIMEOUT "${A_TIMEOUT} * 4")
  elseif(A_EACH)
    math(EXPR A_TIMEOUT "${A_TIMEOUT} * 3")
  endif()
  set_property(GLOBAL APPEND PROPERTY QM_TEST_PROGRAMS ${target})
  set(_run ${PROJECT_SOURCE_DIR}/tests/RunTest.sh --display --beside ${QM_BIN_DIR})
  set(_props TIMEOUT ${A_TIMEOUT})
  if(A_EACH)
    # The test list is read from the built binary when ctest starts, through the same runner.
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${_run})
    gtest_discover_tests(${target} TEST_PREFIX ${target}. EXTRA_ARGS --gtest_brief=1
                         DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${_props})
  else()
    add_test(NAME ${target} COMMAND ${_run} $<TARGET_FILE:${target}> --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES ${_props})
  endif()
endfunction()

# qm_benchmark(<name> SOURCES <file>... [LIBS <lib>...]): built by default, run by hand.
function(qm_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  qm_test_unity(${name})
endfunction()

# Test programs and benchmarks are compiled as unity builds: their sources are joined into files
# of QM_TEST_UNITY_BATCH sources each (0: the whole program in one), which spares compiling the same
# headers over and over.
set(QM_TEST_UNITY_BATCH 0 CACHE STRING "Sources per unity file of a test program or benchmark (0: all)")

# qm_test_unity(<target>): <target> is compiled as a unity build. Its sources are then included by the
# unity file, and GCC takes a fixture of a source's anonymous namespace, which TEST_F derives
# from, for one of a header: the warning about it is meant for headers.
function(qm_test_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QM_TEST_UNITY_BATCH})
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# qm_test_compile(<target>): a test program's own code is built for a quick build, not for speed:
# -Og in the optimised build types (the libraries it tests keep theirs), as a unity build.
function(qm_test_compile target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>)
  qm_test_unity(${target})
endfunction()

# qm_uses_target(<target> <wanted> <out>): whether <wanted>'s compile flags reach <target>: it
# links <wanted> or a library that passes <wanted> on to those linking it.
function(qm_uses_target target wanted out)
  set(_seen)
  get_target_property(_todo ${target} LINK_LIBRARIES)
  set(_found FALSE)
  while(_todo)
    list(POP_FRONT _todo t)
    if(t STREQUAL wanted)
      set(_found TRUE)
      break()
    endif()
    if(NOT TARGET ${t} OR t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${t})
    get_target_property(_libs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS _libs)
      if(l AND TARGET ${l})
        list(APPEND _todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()
