#pragma once
// The SQL dialects of the script editors, free of widgets: the highlighter reads a text by
// its dialect, and the pages choose one for the server the text runs on.
#include <cstdint>

// The dialects, in the order of the editor's dialect list.
enum class TSQLDialect : uint8_t {
  sqlStandard,
  sqlInterbase6,
  sqlInterbase65,
  sqlInterbase7,
  sqlInterbase71,
  sqlInterbase75,
  sqlFirebird1,
  sqlFirebird15,
  sqlFirebird2,
  sqlMSSQL7,
  sqlMySQL,
  sqlMySQL5,
  sqlOracle,
  sqlSybase,
  sqlIngres,
  sqlMSSQL2K,
  sqlPostgreSQL,
  sqlDB2,
  sqlDBISAM
};
