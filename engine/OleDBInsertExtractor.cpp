#include "OleDBInsertExtractor.h"
