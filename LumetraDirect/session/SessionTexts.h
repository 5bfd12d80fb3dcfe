#pragma once

#include <QString>
#include <exception>
#include <filesystem>
#include <functional>

namespace lumetra::app {

// The words the session's jobs say, shared by the files that run them.

QString translated(const char* text);
// A file's name as a sentence shows it.
QString fileNameText(const std::filesystem::path& file);
// The sentence of a failure while working on `file`, naming it once, with the menu item that
// may help ("File ▸ Reopen with Encoding…").
std::function<QString(const std::exception_ptr&)> namingFile(std::filesystem::path file,
                                                             const char* whatFailed);
// "“out.xlsx” is written: 1,000,000 rows, 117 MB, in “/home/ana”."
QString writtenSentence(const std::filesystem::path& destination, qlonglong rows);

} // namespace lumetra::app
