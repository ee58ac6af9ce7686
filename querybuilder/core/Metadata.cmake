# The metadata side of the query builder core: XML through libxml2, the ODBC metadata
# provider over the engine's ODBC dataset, the debug log of the core library; its tests
# parse names with the SQL-92 dialect and read catalogues of the test servers.
target_link_libraries(querybuilder_core PUBLIC PkgConfig::LIBXML2 core engine)
if(TARGET querybuilder_core_tests)
  target_link_libraries(querybuilder_core_tests PRIVATE dialect_sql92)
  set_tests_properties(querybuilder_core_tests PROPERTIES FIXTURES_REQUIRED "mariadb;postgres")
endif()
