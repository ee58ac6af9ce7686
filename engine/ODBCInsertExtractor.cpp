#include "ODBCInsertExtractor.h"
