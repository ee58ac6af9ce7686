# The metadata side of the query builder core: XML through libxml2; its tests parse names
# with the SQL-92 dialect.
target_link_libraries(querybuilder_core PUBLIC PkgConfig::LIBXML2)
if(TARGET querybuilder_core_tests)
  target_link_libraries(querybuilder_core_tests PRIVATE querybuilder_testsupport dialect_sql92)
endif()
