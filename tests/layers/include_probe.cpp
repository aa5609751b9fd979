// Compiled as if it were a source of one layer of the library, including one header.
#include PROBE_HEADER
