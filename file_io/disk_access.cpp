// Record buffers.
#include "file_io/disk_access.h"

alignas(DIRECT_IO_ALIGNMENT) uint8_t temp_write0[RECORD_BUFFER_BYTES];
alignas(DIRECT_IO_ALIGNMENT) uint8_t temp_read0[RECORD_BUFFER_BYTES];
