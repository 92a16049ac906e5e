// FAT latency: the extra cost of an access far from the start of the file,
// from 8192-byte accesses in the file's first and last quarters.
#pragma once

// write 0 for reads, 1 for writes; seconds (0 or more), or -99.0 when broken.
double get_FAT_latency(int write);

// The mean seconds of the accesses each FAT latency came from, [write][last
// quarter]; NaN where the measurement did not end with a figure.
extern double FAT_quarter_seconds[2][2];
