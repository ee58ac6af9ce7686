#pragma once
// The parameters of stored procedures and user-defined functions: their model, the texts
// that print them in CREATE statements, the MS_Description scripts of parameter comments,
// and the catalogue queries of procedure and function parameters for each server
// generation. Each routine owns one list; same thread rules as the routine's database.
#include <memory>
#include <string>
#include <vector>

#include "MSSQLMeta.h"

class TMSBaseItem;
class TDataSet;

// The routine's change aspect that a parameter comment marks.
constexpr int kMSParameterCommentsAspect = 3;

class TMSArgument {
 public:
  virtual ~TMSArgument() = default;
  std::string Name;  // with its "@"
  TMSFieldType ArgType = TMSFieldType::msftInt;
  std::string UserType;  // the type name as read (printed for msftUserDefined)
  int Size = 0;          // length (characters for nchar and nvarchar, -1 for max), or precision
  int Precision = 0;     // the scale of decimal and numeric
  std::string DefaultValue;
  std::string StoredComment;  // as read: comment changes are scripted against it

  TMSBaseItem* Routine() const { return FRoutine; }
  const std::string& Comment() const { return FComment; }
  // A blank value counts as empty; a different value marks the routine's parameter
  // comments (procedures take a comment only on their first member).
  virtual void SetComment(const std::string& value);
  void LoadComment(const std::string& value) { FComment = StoredComment = value; }

  // The type as printed in a parameter list ("int", "varchar(50)", "nvarchar(max)").
  std::string GetTypeText() const;
  // Everything after the name.
  virtual std::string GetDeclaration() const = 0;
  // sp_addextendedproperty of the comment; empty without one.
  std::string GetCommentSQL() const;
  // The add, update or drop statement from the stored comment to the current one, for
  // the routine's name recorded with its change; empty when unchanged or before SQL
  // Server 2000.
  std::string GetCommentChangeSQL(const std::string& routineName, bool forceAdd) const;
  virtual void Assign(const TMSArgument& source);

 protected:
  friend class TMSArgumentsBase;
  std::string Target(const std::string& routineName) const;
  TMSBaseItem* FRoutine = nullptr;
  std::string FComment;
};

class TMSSPArgument : public TMSArgument {
 public:
  bool IsOutput = false;
  bool IsVarying = false;  // a cursor parameter
  std::string GetDeclaration() const override;
  void SetComment(const std::string& value) override;
  void Assign(const TMSArgument& source) override;
};

class TMSUDFArgument : public TMSArgument {
 public:
  std::string GetDeclaration() const override;
};

// The parameters of one routine, in declaration order.
class TMSArgumentsBase {
 public:
  explicit TMSArgumentsBase(TMSBaseItem* routine) : FRoutine(routine) {}
  virtual ~TMSArgumentsBase() = default;
  TMSBaseItem* Routine() const { return FRoutine; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TMSArgument& Item(int i) const { return *FItems[static_cast<size_t>(i)]; }
  void Clear() { FItems.clear(); }
  // Each parameter as "name declaration", one a line, joined by ",\r\n".
  std::string GetDeclarationText() const;

 protected:
  TMSArgument& Append(std::unique_ptr<TMSArgument> item);
  TMSBaseItem* FRoutine;
  std::vector<std::unique_ptr<TMSArgument>> FItems;
};

class TMSSPArguments : public TMSArgumentsBase {
 public:
  using TMSArgumentsBase::TMSArgumentsBase;
  TMSSPArgument& operator[](int i) const { return static_cast<TMSSPArgument&>(Item(i)); }
  TMSSPArgument& Add();
  void Assign(const TMSSPArguments& source);
  // Same count and, position by position, the same type, default, OUTPUT, VARYING, size
  // and scale (and user type of user-defined types); names and comments not compared.
  bool SameArguments(const TMSSPArguments& other) const;
};

class TMSUDFArguments : public TMSArgumentsBase {
 public:
  using TMSArgumentsBase::TMSArgumentsBase;
  TMSUDFArgument& operator[](int i) const { return static_cast<TMSUDFArgument&>(Item(i)); }
  TMSUDFArgument& Add();
  void Assign(const TMSUDFArguments& source);
};

// From SQL Server 2005 on a length of the character and binary types comes in bytes:
// the size of a parameter whose precision is 0 (halved for nchar and nvarchar, -1 kept).
int ArgumentSizeFromLength(TMSFieldType type, int size, int length);
// The default of a parameter as the catalogue holds it (CLR routines): NULL, or the text
// as a string literal; empty without one.
std::string CatalogueDefault(const TDataSet& row);

// In a routine's header: the 0-based position of the first ch outside quotes, brackets and
// parentheses; npos when none.
size_t FindTopLevelChar(const std::string& text, char ch);
// A blank, tab or line break: what stands around a parameter's name.
inline bool IsParameterDelimiter(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// The position just behind the first whole occurrence of a parameter's name (lower case)
// in a routine's lower-case header, from its second character on: after a blank, a comma
// or, with afterParenthesis, "(", and before a blank. npos when none.
size_t FindParameterName(const std::string& lowerHeader, const std::string& lowerName, bool afterParenthesis);

// The parameter queries of procedures: of one procedure (its member number), or of every
// procedure for an empty name.
std::string ProcedureParametersSQL(int version, const std::string& name, const std::string& schema, int number);
// The parameter query of functions from SQL Server 2005 on: of one function, or of every
// function for an empty name.
std::string FunctionParametersSQL(int version, const std::string& name, const std::string& schema);
