// The smallest program; built once plain and once with the library's header and link.
#ifdef WITH_PINWORK
#include <pinwork/pinwork.hpp>
#endif

int main() {}
