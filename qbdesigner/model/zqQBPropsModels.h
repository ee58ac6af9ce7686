#pragma once
// What the link, data source and procedure parameter dialogs edit, without widgets. Each
// model reads its object when made and keeps the edited values as plain fields; Validate
// reads every value and raises on the first one it cannot take, and Save applies them all
// at once after a successful Validate, inside one update of the object, so that a dialog
// saves all or nothing. UI thread only.
#include <memory>
#include <string>

class TzqLink;
class TzqDatasource;
class TSQLExpressionItem;

// "Link Properties": which side keeps all its rows, and the join condition as SQL text.
class TzqLinkPropsModel {
 public:
  explicit TzqLinkPropsModel(TzqLink& link);
  ~TzqLinkPropsModel();

  TzqLink& Link() const { return FLink; }
  std::string LeftObject, RightObject;  // display names of the two data sources
  std::string Expression;
  bool AllFromLeft() const { return FAllFromLeft; }
  bool AllFromRight() const { return FAllFromRight; }
  // A link kept in WHERE cannot keep all rows of both sides: checking one unchecks the other.
  void SetAllFromLeft(bool value);
  void SetAllFromRight(bool value);
  bool IsWhereLink() const { return FWhere; }
  // Whether the two boxes may be used.
  bool BoxesEnabled() const { return FBoxesEnabled; }
  // A link kept in WHERE can show outer joins when the dialect writes them with "(+)", or
  // with "*=" and "=*" and the condition is such a comparison.
  static bool CanUseOuterMarkers(const TzqLink& link);

  // The text of the message for a condition that does not parse: %s stands for the text.
  std::string BadExpressionMessage = "\"%s\" is not valid expression";
  // Parses the condition; raises Exception with the message when it does not parse.
  void Validate();
  // Validates, then gives the link its condition and join kind.
  void Save();

 private:
  TzqLink& FLink;
  bool FAllFromLeft, FAllFromRight, FWhere, FBoxesEnabled;
  std::unique_ptr<TSQLExpressionItem> FNewCondition;
};

// "Datasource Properties": the object behind a data source and its alias.
class TzqDatasourcePropsModel {
 public:
  explicit TzqDatasourcePropsModel(TzqDatasource& datasource);
  TzqDatasource& Datasource() const { return FDatasource; }
  std::string ObjectText;  // the FROM item without its alias
  std::string Alias;
  // An alias equal to the current one changes nothing; an empty alias on a derived table
  // becomes "Query1", on any other source it removes the alias.
  void Save();

 private:
  TzqDatasource& FDatasource;
};

// "Edit Procedure Parameter Values": the argument list of a procedure added as a source.
class TzqProcedureParamsModel {
 public:
  explicit TzqProcedureParamsModel(std::string procedureName) : ProcedureName(std::move(procedureName)) {}
  std::string ProcedureName;
  std::string Params;
  // The procedure name, "(", the arguments and ")".
  std::string CallText() const { return ProcedureName + "(" + Params + ")"; }
};
