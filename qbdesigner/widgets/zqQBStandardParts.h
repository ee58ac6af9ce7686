#pragma once
// Plugs the pack's own designer parts into the query builder widget (TzqDesignerParts): the
// columns grid below each union member, the field list of each data source window, the
// add-object dialog and the procedure parameters dialog; and registers the link and data
// source properties dialogs for every dialect. A program calls it once at start-up, before
// it makes its first query builder widget. UI thread only.

void UseStandardDesignerParts();
