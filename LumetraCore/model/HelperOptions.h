#pragma once

#include "LumetraCore/model/Variable.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace lumetra {

// How the sandboxed helper program runs, to read a file (DataTable::open) or write one.
struct HelperOptions {
    // Empty: "lumetra-helper" beside the running program.
    std::filesystem::path executable;
    // A reader that says nothing for this long is stopped.
    std::chrono::milliseconds stallTimeout{30000};
    // The file's text encoding as iconv names it ("windows-1252"), for a file that declares the
    // wrong one; empty for the one the file declares.
    std::string encoding;
    // What the helper program itself prints on its standard error (such as the C library's
    // "double free or corruption" when a hostile file makes the parser abort) goes to ours only
    // when asked, for diagnosing; the user is told the sentence either way.
    bool showDiagnostics = false;
    // The SAS format catalog (.sas7bcat) to take a SAS table's value labels from; empty for the
    // one beside the file, if any.
    std::filesystem::path catalog = {};
    // A file that ends before its rows do (cut short, damaged) opens with the rows before, and
    // says so (DataTable::cutShort), instead of being refused.
    bool partial = false;
    // Only the dictionary is wanted (planning to stack files): the table holds at most the
    // file's first row, and its value labels as a whole read has them.
    bool dictionaryOnly = false;
    // Only these columns of the file are read (their indices, ascending), for a question about
    // a few variables of a wide or long file; empty for all. The table holds only them, in the
    // file's order.
    std::vector<std::size_t> columns = {};
    // Only the rows this condition keeps are read into the table, for a question about some rows
    // of a long file. The reader tests it against conditionVariables, the columns read as the
    // file's dictionary has them (value labels included), so that its test is the
    // application's; the table tells each row's number in the file (DataTable::fileRowOf).
    // Empty: every row.
    std::string condition = {};
    std::vector<Variable> conditionVariables = {};

    friend bool operator==(const HelperOptions&, const HelperOptions&) = default;
};

} // namespace lumetra
