#pragma once

namespace lumetra::reader {

// Locks the reader process down before it touches a file's contents: no new privileges, a
// ceiling on memory, and a system-call filter that lets a parse read, write to the descriptors
// it was given, map memory and start its encoder thread, and refuses everything else (sockets,
// exec, ptrace, opening files for writing). Files may still be opened for reading, because the
// C library's character-set converters load their modules on first use. Throws on failure.
void lockDown();

} // namespace lumetra::reader
