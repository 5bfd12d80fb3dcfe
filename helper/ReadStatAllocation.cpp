// Linked into the helper program itself, never into a library: ReadStat calls these three through
// its procedure linkage table, so the program's own definitions (exported, see CMakeLists.txt)
// replace the library's.
//
// ReadStat 1.1.8 refuses any single allocation above 16 MiB less 4 KiB, and one caller does not
// check for the refusal: the table it builds to pair short and long variable names, 40 bytes a
// variable, so that a valid SPSS file of more than 419,328 variables crashed the reader. The
// reader's address-space limit (see Sandbox.cpp) is what bounds its memory; the bound here only
// keeps a single request for more than that from reaching malloc.
//
// ReadStat's also refuse an allocation of nothing, and a SAS file of no variables asked for its
// (empty) column table and failed with "Unable to allocate memory."; here nothing is allocated
// as malloc does, and such a file opens as the empty table it is.
#include <cstddef>
#include <cstdlib>

namespace {

constexpr std::size_t largestAllocation = std::size_t{1} << 30;

} // namespace

extern "C" void* readstat_malloc(std::size_t length) {
    return length > largestAllocation ? nullptr : std::malloc(length);
}

extern "C" void* readstat_calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > largestAllocation / size) {
        return nullptr;
    }
    return std::calloc(count, size);
}

extern "C" void* readstat_realloc(void* memory, std::size_t length) {
    if (length == 0) {
        // ReadStat takes null for a failure whatever the length: a table of nothing (a SAS data
        // set's columns when it has none) is a block of one byte, never null.
        return std::realloc(memory, 1);
    }
    if (length > largestAllocation) {
        // As ReadStat's own: a refused reallocation releases the old block.
        std::free(memory);
        return nullptr;
    }
    return std::realloc(memory, length);
}
