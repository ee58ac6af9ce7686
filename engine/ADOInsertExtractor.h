#pragma once
// TADOInsertExtractor: the row extractor the import engine uses for Access files.
// It behaves as TCoreInsertExtractor; the source-specific work is done by the source
// database's CreateQuery. Same owner and thread rules as the base.
#include "CoreInsertExtractor.h"

class TADOInsertExtractor : public TCoreInsertExtractor {
 public:
  std::string ClassName() const override { return "TADOInsertExtractor"; }
};
