#pragma once

namespace lumetra::helper {

// Locks the helper down before it touches a file's contents: no new privileges, a
// ceiling on memory, file access limited by Landlock to reading the C library's character-set
// converters (which load on first use), and a system-call filter that lets a parse read, write
// to the descriptors it was given, map memory and start its encoder thread, and refuses
// everything else (sockets, exec, ptrace, opening files for writing). Where the kernel has no
// Landlock, files may still be opened for reading. Throws on failure.
//
// A writer needs no converters: it may open no file at all, by Landlock and by the filter.
enum class SandboxRole { parser, writer };
void lockDown(SandboxRole role = SandboxRole::parser);

} // namespace lumetra::helper
