# tv_dialect(<name> GRAMMAR <file.grammar> [PROVIDER <class> <header>] [SOURCES <files...>]
#            [DEPS <libs...>] [TEST_DEPS <libs...>] [TEST_LABELS <labels>] [TEST_FIXTURES <fixtures>])
#
# Builds the query builder dialect library dialect_<name> with tv_subsystem: the code
# generated from the grammar file (and the grammar files it extends) by
# querybuilder/grammar/zqgen.py, and SOURCES (by default every *.cpp of the calling folder
# except *_test.cpp). It links querybuilder_core and DEPS; the folder and the generated
# headers are its public include directories. Every *_test.cpp of the folder forms the
# GoogleTest program dialect_<name>_tests, registered with CTest, with the query builder's
# test headers (querybuilder/testsupport).
#
# A dialect with a PROVIDER is known by its name to the programs that link tv_all_dialects
# (tools/zqparse, the fuzz targets, the benchmark): the list is written at the end of the
# configuration into generated/tv_dialects.inc, so adding a dialect needs no other line.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TV_ZQGEN "${CMAKE_CURRENT_LIST_DIR}/zqgen.py")
file(GLOB TV_ZQGEN_MODULES "${CMAKE_CURRENT_LIST_DIR}/zq*.py")

add_library(tv_all_dialects INTERFACE)
target_include_directories(tv_all_dialects INTERFACE "${CMAKE_BINARY_DIR}/generated")

function(tv_dialect name)
  cmake_parse_arguments(TV "" "GRAMMAR" "PROVIDER;SOURCES;DEPS;TEST_DEPS;TEST_LABELS;TEST_FIXTURES" ${ARGN})
  if(NOT TV_GRAMMAR)
    message(FATAL_ERROR "tv_dialect(${name}): GRAMMAR is required")
  endif()
  get_filename_component(grammar "${TV_GRAMMAR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  file(STRINGS "${grammar}" prefix_line REGEX "^%prefix[ \t]+[A-Za-z0-9_]+")
  if(NOT prefix_line)
    message(FATAL_ERROR "tv_dialect(${name}): ${grammar} has no %prefix line")
  endif()
  string(REGEX REPLACE "^%prefix[ \t]+([A-Za-z0-9_]+).*" "\\1" prefix "${prefix_line}")
  set(gen "${CMAKE_CURRENT_BINARY_DIR}/generated")
  set(outputs "${gen}/${prefix}Tokens.h" "${gen}/${prefix}Scan.h" "${gen}/${prefix}Scan.cpp"
              "${gen}/${prefix}Pars.h" "${gen}/${prefix}Grammar.cpp")
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND Python3::Interpreter "${TV_ZQGEN}" "${grammar}" "${gen}" --depfile "${gen}/${prefix}.d"
    DEPENDS "${grammar}" ${TV_ZQGEN_MODULES}
    DEPFILE "${gen}/${prefix}.d"
    COMMENT "Generating the ${name} dialect from ${TV_GRAMMAR}"
    VERBATIM)

  set(target dialect_${name})
  set(exclude)
  if(TV_SOURCES)  # tv_subsystem takes every .cpp of the folder: leave out the unlisted ones
    file(GLOB all_srcs RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    foreach(f ${all_srcs})
      if(NOT f MATCHES "_test\\.cpp$" AND NOT f IN_LIST TV_SOURCES)
        list(APPEND exclude "${f}")
      endif()
    endforeach()
  endif()
  tv_subsystem(${target} DEPS querybuilder_core ${TV_DEPS} TEST_DEPS querybuilder_testsupport ${TV_TEST_DEPS} TEST_LABELS ${TV_TEST_LABELS}
               TEST_FIXTURES ${TV_TEST_FIXTURES} EXCLUDE ${exclude})
  target_sources(${target} PRIVATE ${outputs})
  # The recognisers are large, and a parse runs through much of their code: at -O3 their
  # inlining and unrolling costs more in instruction cache misses than it saves (the parser
  # benchmark runs faster with them at -O2), so a Release build compiles them at -O2.
  set_source_files_properties("${gen}/${prefix}Grammar.cpp" PROPERTIES COMPILE_OPTIONS "$<$<CONFIG:Release>:-O2>")
  target_include_directories(${target} PUBLIC "${gen}")
  if(TV_PROVIDER)
    list(LENGTH TV_PROVIDER n)
    if(NOT n EQUAL 2)
      message(FATAL_ERROR "tv_dialect(${name}): write PROVIDER <class> <header>")
    endif()
    list(GET TV_PROVIDER 0 provider_class)
    list(GET TV_PROVIDER 1 provider_header)
    set_property(GLOBAL APPEND PROPERTY TV_DIALECT_ENTRIES "${name}|${provider_class}|${provider_header}")
    target_link_libraries(tv_all_dialects INTERFACE ${target})
  endif()
endfunction()

# Writes generated/tv_dialects.inc: the provider headers, then
# TV_DIALECTS(X) calling X(name, ProviderClass) for each dialect.
function(tv_write_dialects)
  get_property(entries GLOBAL PROPERTY TV_DIALECT_ENTRIES)
  set(includes "")
  set(calls "")
  foreach(e ${entries})
    string(REPLACE "|" ";" parts "${e}")
    list(GET parts 0 name)
    list(GET parts 1 cls)
    list(GET parts 2 header)
    string(APPEND includes "#include \"${header}\"\n")
    string(APPEND calls " X(${name}, ${cls})")
  endforeach()
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/tv_dialects.inc"
       CONTENT "// Written by tv_dialect (querybuilder/grammar/Dialect.cmake); do not edit.\n${includes}#define TV_DIALECTS(X)${calls}\n"
       @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL tv_write_dialects)
