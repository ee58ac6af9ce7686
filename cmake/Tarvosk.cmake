# tv_subsystem(<target> [DEPS <libs...>] [TEST_DEPS <libs...>] [TEST_LABELS <labels>] [TEST_FIXTURES <fixtures>])
#
# Builds every *.cpp of the calling folder (except *_test.cpp) into the static
# library <target>, and every *_test.cpp into one GoogleTest program
# <target>_tests registered with CTest. New units need no CMake edit.
function(tv_subsystem target)
  cmake_parse_arguments(TV "" "" "DEPS;TEST_DEPS;TEST_LABELS;TEST_FIXTURES;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  if(tests)
    list(REMOVE_ITEM srcs ${tests})
  endif()
  foreach(ex ${TV_EXCLUDE})
    list(REMOVE_ITEM srcs "${CMAKE_CURRENT_SOURCE_DIR}/${ex}")
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${TV_DEPS})
  else()
    # No units yet: a header-only placeholder so that dependents configure.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${TV_DEPS})
  endif()
  if(tests)
    add_executable(${target}_tests ${tests})
    target_link_libraries(${target}_tests PRIVATE ${target} testsupport ${TV_TEST_DEPS} GTest::gtest_main GTest::gmock)
    add_test(NAME ${target}_tests COMMAND ${target}_tests --gtest_color=no)
    set_tests_properties(${target}_tests PROPERTIES
      WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
      ENVIRONMENT "TV_SHARED_DIR=${TV_SHARED_DIR};TV_SOURCE_DIR=${CMAKE_SOURCE_DIR};TV_BUILD_DIR=${CMAKE_BINARY_DIR};TV_SERVICES_DIR=${CMAKE_BINARY_DIR}/testservices")
    if(TV_TEST_LABELS)
      set_tests_properties(${target}_tests PROPERTIES LABELS "${TV_TEST_LABELS}")
    endif()
    if(TV_TEST_FIXTURES)
      set_tests_properties(${target}_tests PROPERTIES FIXTURES_REQUIRED "${TV_TEST_FIXTURES}")
    endif()
  endif()
endfunction()

# tv_full_unwind_under_asan(<tests...>)
#
# Under AddressSanitizer the named tests (and the programs they start, which inherit the
# environment) record allocation stacks with the slow unwinder. Qt is built without frame
# pointers, so with the fast one a stack allocated inside Qt ends after a frame or two and
# the suppression of the D-Bus manager thread's data left at exit (lsan.supp) cannot match
# it. Only for the tests whose processes talk D-Bus through Qt: it slows every allocation.
function(tv_full_unwind_under_asan)
  if(TV_SANITIZE)
    foreach(t ${ARGN})
      set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT_MODIFICATION
        "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
    endforeach()
  endif()
endfunction()
