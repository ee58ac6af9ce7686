#pragma once
// TOleDBInsertExtractor: the row extractor the import engine uses for OLE DB-style provider sources.
// It behaves as TCoreInsertExtractor; the source-specific work is done by the source
// database's CreateQuery. Same owner and thread rules as the base.
#include "CoreInsertExtractor.h"

class TOleDBInsertExtractor : public TCoreInsertExtractor {
 public:
  std::string ClassName() const override { return "TOleDBInsertExtractor"; }
};
