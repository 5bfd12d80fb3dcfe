#pragma once

#include "OrvoKit/FileHandle.h"

#include <filesystem>
#include <memory>
#include <readstat.h>
#include <string>

namespace lumetra::tools {

enum class SourceKind {
    spssPlain,         // "$FL2", uncompressed
    spssRowCompressed, // "$FL2", bytecode-compressed rows
    spssZlib,          // "$FL3" (.zsav)
    spssPortable,      // ".por": text lines of a portable character set
    stata104,
    stata105,
    stata108,
    stata110,
    stata111,
    stata113,
    stata114,
    stata115,
    stata117,
    stata118,
    stata119,
    sasData,           // ".sas7bdat", uncompressed
    sasDataCompressed, // ".sas7bdat", rows run-length compressed
    sasTransport5,     // ".xpt" of version 5
    sasTransport8,     // ".xpt" of version 8
    sasCatalog,        // ".sas7bcat": value labels only, no rows
};

// The Stata release a kind writes; 0 for the other formats.
std::uint8_t stataRelease(SourceKind kind);

// A thin RAII layer over ReadStat's writer that writes one SPSS, Stata or SAS file.
// Every ReadStat failure becomes an exception naming the file, so a broken fixture stops the
// build instead of producing a silently wrong file.
class SourceWriter {
public:
    SourceWriter(const std::filesystem::path& path, SourceKind kind);
    ~SourceWriter();
    SourceWriter(const SourceWriter&) = delete;
    SourceWriter& operator=(const SourceWriter&) = delete;

    readstat_label_set_t* addLabelSet(readstat_type_t type, const std::string& name);
    readstat_variable_t* addVariable(const std::string& name, readstat_type_t type,
                                     std::size_t width = 0, const std::string& label = {},
                                     const std::string& format = {});
    readstat_string_ref_t* addStringRef(const std::string& text);

    // The data set's name inside a SAS file (".xpt" and ".sas7bdat" keep one).
    void setTableName(const std::string& name);
    void setFileLabel(const std::string& label);

    // An SPSS file's document line or a Stata file's note.
    void addNote(const std::string& text);
    // The variable an SPSS file weights its rows by.
    void setWeight(const readstat_variable_t* variable);

    // A catalog is begun without rows.
    void begin(long rowCount);
    void beginRow();
    void insertDouble(readstat_variable_t* variable, double value);
    void insertFloat(readstat_variable_t* variable, float value);
    void insertInt8(readstat_variable_t* variable, std::int8_t value);
    void insertInt16(readstat_variable_t* variable, std::int16_t value);
    void insertInt32(readstat_variable_t* variable, std::int32_t value);
    void insertString(readstat_variable_t* variable, const std::string& value);
    void insertStringRef(readstat_variable_t* variable, readstat_string_ref_t* reference);
    void insertMissing(readstat_variable_t* variable);
    void insertTaggedMissing(readstat_variable_t* variable, char tag);
    void endRow();
    void finish();

private:
    void check(readstat_error_t error, const char* step) const;
    static ssize_t writeBytes(const void* data, std::size_t length, void* context);
    void flushOutput();

    std::filesystem::path path;
    SourceKind kind;
    orvo::FileHandle file;
    // ReadStat hands over a few bytes at a time; the large benchmark files need batching.
    std::string output;
    std::unique_ptr<readstat_writer_t, decltype(&readstat_writer_free)> writer;
};

} // namespace lumetra::tools
