/*
 * Parses a row filter as a single Access expression and turns a parse error into an
 * ERowFilterError that quotes the parser's complaint.
 */
#include "AccessRowFilter.h"

#include "CoreInsertExtractor.h"
#include "TextUtils.h"
#include "zqACCESSSynProvider.h"
#include "zqBaseSQLContext.h"

void CheckAccessRowFilter(const std::string& filter, const std::string& tableName) {
  if (Trim(filter).empty()) return;
  TzqMSAccessSyntaxProvider provider;
  TzqBaseSQLContext context;
  context.SetSyntaxProvider(&provider);
  try {
    context.ParseExpression(filter);
  } catch (const EzqSQLError& e) {
    // The context points at a local provider, so it is detached on the error path as on the normal
    // one.
    context.SetSyntaxProvider(nullptr);
    // "Bad expression\r\n Unexpected token ... at line 1, pos 5": the second line says where.
    std::string why = e.what();
    const size_t lineEnd = why.find("\r\n");
    if (lineEnd != std::string::npos) why = Trim(why.substr(lineEnd + 2));
    throw ERowFilterError("The row filter of table " + tableName + " was refused: it is no condition of Access SQL (" +
                          why + "). Filter: " + filter);
  }
  context.SetSyntaxProvider(nullptr);
}
