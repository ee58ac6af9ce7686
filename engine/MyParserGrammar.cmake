# Tables of the MySQL definition parser, generated from its grammar by bison.
find_package(BISON 3.6 REQUIRED)
BISON_TARGET(uMyParserConsts
  ${CMAKE_CURRENT_SOURCE_DIR}/uMyParserConsts.y
  ${CMAKE_CURRENT_BINARY_DIR}/uMyParserConsts.cpp
  DEFINES_FILE ${CMAKE_CURRENT_BINARY_DIR}/uMyParserTokens.h
  COMPILE_FLAGS "-Wno-precedence -Wno-other")
target_sources(engine PRIVATE ${BISON_uMyParserConsts_OUTPUTS})
target_include_directories(engine PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
# bison's own skeleton code: keep its warnings out of the build log.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/uMyParserConsts.cpp PROPERTIES
  COMPILE_OPTIONS "-Wno-unused-function;-Wno-unused-but-set-variable;-Wno-unused-parameter")
