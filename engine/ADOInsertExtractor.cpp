#include "ADOInsertExtractor.h"
