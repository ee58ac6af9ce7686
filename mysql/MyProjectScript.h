#pragma once
// The road from a saved project to the MySQL database script: the project's source is
// connected and its catalogue read as the wizard reads it, the tables the project copies are
// converted into a MySQL model through the convertor's data type map and naming rules, the
// project's table and column names are put on the converted objects, and the script is
// written (CREATE DATABASE, USE, DROP TABLE, CREATE TABLE, then the foreign keys). The
// wizard's target-schema pages run these steps one by one; tools/dbscript runs them all.
// One thread at a time, like the databases involved.
#include <cstdint>
#include <string>

class TCoreDatabase;
class TCoreDBConvertor;
class TMyDatabase;
class TProjectInfo;
class TStringList;

// The server version the script is written for when no server is connected: MySQL 5.7,
// whose statements MySQL 8 and MariaDB 10.2 and later accept too.
extern const char* const kDefaultScriptServerVersion;

// Reads the table names of the connected source, then, for each table the project copies
// (every table when it lists none), its fields, its indexes and primary key unless the
// project skips them, and its foreign keys when the source has them and the project does not
// skip them; duplicate indexes are removed. A table the project names that the source lacks
// raises an error naming it.
void ReadProjectCatalog(TCoreDatabase& source, const TProjectInfo& project);

// Selects in the convertor the tables the project copies (every table when it lists none)
// with the fields it maps (every field when a table maps none) and their indexes and keys.
// A mapped source field the table lacks raises an error naming table and field.
void SelectProjectObjects(TCoreDBConvertor& convertor, TCoreDatabase& source, const TProjectInfo& project);

// Gives the converted tables and columns the destination names of the project's mappings;
// foreign keys, indexes and references follow the new names.
void ApplyProjectNames(TMyDatabase& target, TCoreDatabase& source, const TProjectInfo& project);

// All steps: connects the project's source (and disconnects it afterwards), converts into
// target (named as the project's destination database and emptied first) and replaces
// lines with the script for the server version (0: target's version). Connection errors of
// the source pass on unchanged; a converted table without columns raises an error naming it.
// The version text of the project's destination server, read by connecting to the server (not
// its database, which the script may make); empty when the project names none or it cannot be
// reached, with failure saying why.
std::string ReadDestinationServerVersion(const TProjectInfo& project, std::string& failure);

void BuildProjectDatabaseScript(const TProjectInfo& project, TCoreDBConvertor& convertor, TMyDatabase& target,
                                TStringList& lines, int32_t serverVersion = 0);
