#pragma once
// What the task editor asks of the products a task may run: whether a product is installed
// for this user (the service finds its automation library, or its registry key exists,
// which the product writes when it first saves its settings) and its recent projects, read through the product's own
// automation library. UI thread of the agent.
#include "StringList.h"

class TAppComServers {
 public:
  // False for a code no registered product has.
  static bool IsInstalled(int productCode);
  // Fills the list with the product's recent projects, most recent first; an empty list for
  // products without such a list. Raises when the product's library cannot be loaded.
  static void GetProjectList(int productCode, TStringList& list);
};
