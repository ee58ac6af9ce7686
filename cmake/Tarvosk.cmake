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

# tv_program_uses_mimalloc(<program>)
#
# The program's own choice of allocator: mimalloc (Debian's library defines malloc and free)
# becomes the allocator of the program's whole process, linked into the program itself ahead
# of the C library. Only a program makes this choice, in its own build: no library links an
# allocator, so none carries one to the programs that link it, and a shared library that other
# programs load brings none into their process. The test program_allocators checks the
# built programs against the list this keeps.
set(CMAKE_LINK_LIBRARY_USING_TV_ALWAYS_NEEDED "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_TV_ALWAYS_NEEDED_SUPPORTED TRUE)
function(tv_program_uses_mimalloc program)
  get_target_property(type ${program} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    message(FATAL_ERROR "tv_program_uses_mimalloc: ${program} is no program; only a program chooses its allocator")
  endif()
  # Kept although the program's own code names none of its functions (the linker's default is
  # to drop such a library).
  target_link_libraries(${program} PRIVATE "$<LINK_LIBRARY:TV_ALWAYS_NEEDED,mimalloc>")
  set_property(GLOBAL APPEND PROPERTY TV_MIMALLOC_PROGRAMS ${program})
endfunction()

# The CTest test program_allocators: every program and shared library of the build, each
# against the allocator its build chose (called at the end of the configuration, once every
# folder has made its targets).
function(tv_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    tv_targets_below("${d}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
function(tv_allocator_test)
  get_property(picked GLOBAL PROPERTY TV_MIMALLOC_PROGRAMS)
  tv_targets_below("${CMAKE_SOURCE_DIR}" targets)
  set(chosen)
  set(others)
  set(shared)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE" AND t IN_LIST picked)
      list(APPEND chosen "$<TARGET_FILE:${t}>")
    elseif(type STREQUAL "EXECUTABLE")
      list(APPEND others "$<TARGET_FILE:${t}>")
    elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      list(APPEND shared "$<TARGET_FILE:${t}>")
    endif()
  endforeach()
  add_test(NAME program_allocators
           COMMAND bash "${CMAKE_SOURCE_DIR}/tools/check-allocators.sh" --chosen ${chosen} --others ${others}
                   --shared ${shared})
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL tv_allocator_test)
