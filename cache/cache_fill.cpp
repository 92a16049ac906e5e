// Cache fill file.
#include "cache/cache_fill.h"

int64_t Cache_File_Size = 0;
const char Cache_File_Name[] = "Cachfill.qvx";
