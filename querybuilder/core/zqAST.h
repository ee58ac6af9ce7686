#pragma once
// The syntax tree: core, expressions, names, statements and FROM sources, the SQL builder
// and the tree utilities.
#include "zqASTExpressions.h"
#include "zqASTFrom.h"
#include "zqASTNames.h"
#include "zqASTNode.h"
#include "zqASTSelect.h"
#include "zqSQLBuilder.h"
