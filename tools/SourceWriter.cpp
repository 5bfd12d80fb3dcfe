/*
 * Wraps ReadStat's writer so that one sequence of calls can produce SPSS, SAS or Stata files, with
 * the kind selecting the release, the compression and the begin function. Metadata is declared
 * first, then come begin, the rows and finish. ReadStat hands its bytes to writeBytes, which
 * collects them in a memory buffer that flushOutput empties into the file. Error codes passed to
 * check become exceptions that name the file and the failed step.
 */
#include "tools/SourceWriter.h"

#include "OrvoKit/SystemError.h"

#include <fcntl.h>
#include <stdexcept>

namespace lumetra::tools {

namespace {

readstat_compress_t compressionOf(SourceKind kind) {
    switch (kind) {
    case SourceKind::spssRowCompressed:
    case SourceKind::sasDataCompressed:
        return READSTAT_COMPRESS_ROWS;
    case SourceKind::spssZlib:
        return READSTAT_COMPRESS_BINARY;
    default:
        return READSTAT_COMPRESS_NONE;
    }
}

// Portable files are left out: they have their own case in begin and get no compression setting.
bool isSpssSystemFile(SourceKind kind) {
    return kind == SourceKind::spssPlain || kind == SourceKind::spssRowCompressed ||
           kind == SourceKind::spssZlib;
}

} // namespace

// Doubles as the test for Stata: 0 means any other kind, and callers use the result as a condition
// as well as a version number.
std::uint8_t stataRelease(SourceKind kind) {
    switch (kind) {
    case SourceKind::stata104:
        return 104;
    case SourceKind::stata105:
        return 105;
    case SourceKind::stata108:
        return 108;
    case SourceKind::stata110:
        return 110;
    case SourceKind::stata111:
        return 111;
    case SourceKind::stata113:
        return 113;
    case SourceKind::stata114:
        return 114;
    case SourceKind::stata115:
        return 115;
    case SourceKind::stata117:
        return 117;
    case SourceKind::stata118:
        return 118;
    case SourceKind::stata119:
        return 119;
    default:
        return 0;
    }
}

SourceWriter::SourceWriter(const std::filesystem::path& path, SourceKind kind)
    : path(path), kind(kind), writer(readstat_writer_init(), &readstat_writer_free) {
    // O_TRUNC empties an existing file at once, so its old content is gone even if a later step
    // throws.
    file = orvo::FileHandle(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.isOpen()) {
        orvo::throwSystemError("Cannot create " + orvo::quotedFileName(path));
    }
    if (!writer) {
        throw std::runtime_error("Cannot start ReadStat's writer.");
    }
    check(readstat_set_data_writer(writer.get(), &SourceWriter::writeBytes), "set_data_writer");
    // A release of 0 counts as false, which sends other kinds on to the next branches. Portable
    // files and SAS catalogs match none of them and keep ReadStat's defaults.
    if (const std::uint8_t version = stataRelease(kind)) {
        check(readstat_writer_set_file_format_version(writer.get(), version),
              "set_file_format_version");
    } else if (kind == SourceKind::sasTransport5 || kind == SourceKind::sasTransport8) {
        check(readstat_writer_set_file_format_version(writer.get(),
                                                      kind == SourceKind::sasTransport5 ? 5 : 8),
              "set_file_format_version");
    } else if (isSpssSystemFile(kind) || kind == SourceKind::sasData ||
               kind == SourceKind::sasDataCompressed) {
        check(readstat_writer_set_compression(writer.get(), compressionOf(kind)),
              "set_compression");
    }
    // A fixed timestamp keeps generated files byte-for-byte reproducible.
    check(readstat_writer_set_file_timestamp(writer.get(), 1767225600), "set_file_timestamp");
}

// Frees ReadStat's writer through the deleter given in the constructor but does not flush: bytes
// still buffered are dropped, so a file is complete only after finish has returned.
SourceWriter::~SourceWriter() = default;

// The returned set belongs to ReadStat's writer, as do variables and string references; callers
// must not free it or use it after this object is gone.
readstat_label_set_t* SourceWriter::addLabelSet(readstat_type_t type, const std::string& name) {
    return readstat_add_label_set(writer.get(), type, name.c_str());
}

// An empty label or format leaves that property unset. The width matters for strings, whereas
// writeLargeFile passes 0 for its numeric variables.
readstat_variable_t* SourceWriter::addVariable(const std::string& name, readstat_type_t type,
                                               std::size_t width, const std::string& label,
                                               const std::string& format) {
    readstat_variable_t* variable = readstat_add_variable(writer.get(), name.c_str(), type, width);
    if (!label.empty()) {
        readstat_variable_set_label(variable, label.c_str());
    }
    if (!format.empty()) {
        readstat_variable_set_format(variable, format.c_str());
    }
    return variable;
}

// Registers the text once; insertStringRef then places the returned reference in a cell, so
// several rows can share it.
readstat_string_ref_t* SourceWriter::addStringRef(const std::string& text) {
    return readstat_add_string_ref(writer.get(), text.c_str());
}

void SourceWriter::setTableName(const std::string& name) {
    check(readstat_writer_set_table_name(writer.get(), name.c_str()), "set_table_name");
}

void SourceWriter::setFileLabel(const std::string& label) {
    check(readstat_writer_set_file_label(writer.get(), label.c_str()), "set_file_label");
}

void SourceWriter::addNote(const std::string& text) {
    readstat_add_note(writer.get(), text.c_str());
}

void SourceWriter::setWeight(const readstat_variable_t* variable) {
    check(readstat_writer_set_fweight_variable(writer.get(), variable), "set_fweight_variable");
}

// Passes this as the context that writeBytes later receives, so the object must stay at the same
// address until finish. The row count is promised here: ReadStat reports an error at the end if a
// different number of rows was written.
void SourceWriter::begin(long rowCount) {
    readstat_error_t began = READSTAT_OK;
    switch (kind) {
    case SourceKind::spssPortable:
        began = readstat_begin_writing_por(writer.get(), this, rowCount);
        break;
    case SourceKind::sasData:
    case SourceKind::sasDataCompressed:
        began = readstat_begin_writing_sas7bdat(writer.get(), this, rowCount);
        break;
    case SourceKind::sasTransport5:
    case SourceKind::sasTransport8:
        began = readstat_begin_writing_xport(writer.get(), this, rowCount);
        break;
    case SourceKind::sasCatalog:
        began = readstat_begin_writing_sas7bcat(writer.get(), this);
        break;
    default:
        // Kinds that reach this point are Stata releases or SPSS system files, and a nonzero
        // release tells them apart.
        began = stataRelease(kind) != 0 ? readstat_begin_writing_dta(writer.get(), this, rowCount)
                                        : readstat_begin_writing_sav(writer.get(), this, rowCount);
    }
    check(began, "begin_writing");
    // Validation follows the begin call because that call sets which format's rules apply. It runs
    // before the first row, so unsuitable names or types stop the writing early. Catalogs carry
    // value labels rather than a table and skip it.
    if (kind != SourceKind::sasCatalog) {
        check(readstat_validate_metadata(writer.get()), "validate_metadata");
    }
}

void SourceWriter::beginRow() {
    check(readstat_begin_row(writer.get()), "begin_row");
}

// ReadStat does not convert between numeric types: the insert method must match the type given to
// addVariable, or check throws. That is why writeLargeFile chooses between insertInt32 and
// insertDouble.
void SourceWriter::insertDouble(readstat_variable_t* variable, double value) {
    check(readstat_insert_double_value(writer.get(), variable, value), "insert_double_value");
}

void SourceWriter::insertFloat(readstat_variable_t* variable, float value) {
    check(readstat_insert_float_value(writer.get(), variable, value), "insert_float_value");
}

void SourceWriter::insertInt8(readstat_variable_t* variable, std::int8_t value) {
    check(readstat_insert_int8_value(writer.get(), variable, value), "insert_int8_value");
}

void SourceWriter::insertInt16(readstat_variable_t* variable, std::int16_t value) {
    check(readstat_insert_int16_value(writer.get(), variable, value), "insert_int16_value");
}

void SourceWriter::insertInt32(readstat_variable_t* variable, std::int32_t value) {
    check(readstat_insert_int32_value(writer.get(), variable, value), "insert_int32_value");
}

// The text travels as a C string, so anything after an embedded null character is lost.
void SourceWriter::insertString(readstat_variable_t* variable, const std::string& value) {
    check(readstat_insert_string_value(writer.get(), variable, value.c_str()),
          "insert_string_value");
}

void SourceWriter::insertStringRef(readstat_variable_t* variable,
                                   readstat_string_ref_t* reference) {
    check(readstat_insert_string_ref(writer.get(), variable, reference), "insert_string_ref");
}

void SourceWriter::insertMissing(readstat_variable_t* variable) {
    check(readstat_insert_missing_value(writer.get(), variable), "insert_missing_value");
}

void SourceWriter::insertTaggedMissing(readstat_variable_t* variable, char tag) {
    check(readstat_insert_tagged_missing_value(writer.get(), variable, tag),
          "insert_tagged_missing_value");
}

void SourceWriter::endRow() {
    check(readstat_end_row(writer.get()), "end_row");
}

// The order matters: ending the writing can still send bytes to writeBytes, so the buffer is
// flushed afterwards and the file closed last. The result of closing is checked because some
// systems report a failed write only then.
void SourceWriter::finish() {
    check(readstat_end_writing(writer.get()), "end_writing");
    flushOutput();
    if (int error = file.close()) {
        orvo::throwSystemError(error, "Cannot finish " + orvo::quotedFileName(path));
    }
}

// The step is the ReadStat function's name without its prefix, so a failing row start reads
// "Cannot write ... (begin_row): " followed by ReadStat's message.
void SourceWriter::check(readstat_error_t error, const char* step) const {
    if (error != READSTAT_OK) {
        throw std::runtime_error("Cannot write " + orvo::quotedFileName(path) + " (" + step +
                                 "): " + readstat_error_message(error));
    }
}

// The buffer is cleared only after the write has succeeded; on failure the exception leaves it as
// it was.
void SourceWriter::flushOutput() {
    if (int error = file.writeAll(std::as_bytes(std::span(output)))) {
        orvo::throwSystemError(error, "Cannot write " + orvo::quotedFileName(path));
    }
    output.clear();
}

// ReadStat's output callback, static so that it can serve as a C function pointer. The context is
// the SourceWriter given in begin.
ssize_t SourceWriter::writeBytes(const void* data, std::size_t length, void* context) {
    auto* self = static_cast<SourceWriter*>(context);
    self->output.append(static_cast<const char*>(data), length);
    // Gathers small pieces into writes of at least 1 MiB (1,048,576 bytes): with 1,048,000
    // buffered, a piece of 1,000 brings 1,049,000 and triggers a flush. A smaller remainder waits
    // for finish.
    if (self->output.size() >= (1u << 20)) {
        try {
            self->flushOutput();
        } catch (const std::exception&) {
            // Exceptions must not unwind through ReadStat's C code, so failure is returned as -1.
            // ReadStat then hands back an error code that check turns into an exception, without
            // the system error's own text.
            return -1;
        }
    }
    return static_cast<ssize_t>(length);
}

} // namespace lumetra::tools
