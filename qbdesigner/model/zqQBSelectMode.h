#pragma once
// The select mode of a SELECT block as the DB2, InterBase and Firebird query dialogs offer
// it: none, DISTINCT or ALL. UI thread only, as the query model.
class TSQLSubQuerySelectExpression;
class TastContext;

enum class TzqSelectMode { Default, Distinct, All };

// The block's mode; a mode of a class derived from ALL or DISTINCT reads as that one, any
// other as the default.
TzqSelectMode ReadSelectMode(TSQLSubQuerySelectExpression& block);
// Gives the block a new mode node made in ctx, or none for the default.
void WriteSelectMode(TSQLSubQuerySelectExpression& block, TzqSelectMode mode, TastContext* ctx);
