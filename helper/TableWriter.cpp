/*
 * Turns a stream of request frames into one SPSS, Stata or SAS transport file. writeTable takes
 * the dictionary frame first, then passes long texts and row batches to Writer, which drives
 * ReadStat; ReadStat hands its bytes back through OutputBuffer::write, which gathers them and
 * sends them to the output. A long text has to arrive before the first cell that refers to it, and
 * the end frame completes the file. An exception raised inside the write callback is kept in
 * OutputBuffer and rethrown by Writer::check once ReadStat has returned its error.
 */
#include "helper/TableWriter.h"

#include "LumetraCore/helper/Frames.h"
#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/helper/WriteRequest.h"
#include "LumetraCore/model/TargetRules.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "helper/SavExtensionWriter.h"
#include "helper/SavShortNames.h"
#include "helper/ZsavBlockWriter.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <readstat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace lumetra::helper {

namespace {

using namespace helperProtocol;
using namespace writeRequest;

// A Stata table with more variables than this is written as format 119; one with exactly this many
// is still a 118.
constexpr int stataVariableLimit = 32767;

// Because this is marked as not returning, branches such as those in Writer::insert may end with
// the call and no return; malformedRequest() must therefore not come back.
[[noreturn]] void malformed() {
    malformedRequest();
}

// Reads whole frames from the request socket.
class RequestReader {
public:
    explicit RequestReader(int descriptor) : descriptor(descriptor) {}

    // The next frame's type; its payload in `payload`.
    Request next(std::string& payload) {
        char bytes[frames::headerSize];
        readExactly(bytes, sizeof bytes);
        const std::optional<frames::Header> header =
            frames::readHeader(std::string_view(bytes, sizeof bytes));
        if (!header) {
            malformed();
        }
        // The caller's string is reused from frame to frame, so nothing may still point into the
        // previous payload at this moment.
        payload.resize(header->length);
        readExactly(payload.data(), header->length);
        // The type is cast without a check; writeTable's comparison and the default of its switch
        // refuse the values it does not expect.
        return static_cast<Request>(header->type);
    }

private:
    // A socket may deliver a frame in pieces, so this reads on until size bytes are there. An
    // interrupted read is retried, and a size of 0, as for an empty payload, returns without
    // reading.
    void readExactly(char* out, std::size_t size) {
        while (size > 0) {
            const ssize_t count = ::read(descriptor, out, size);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                malformed(); // the application went away mid-request
            }
            out += count;
            size -= static_cast<std::size_t>(count);
        }
    }

    // Borrowed from the caller; it is not closed here.
    int descriptor;
};

// Collects ReadStat's small writes into large ones to the output. An SPSS file's dictionary is
// held whole until its first row, for its short names to be made right (SavShortNames.h). For a
// .zsav, ReadStat writes a row-compressed .sav: its header is made a .zsav's, and once the
// dictionary is out the rows go to a ZsavBlockWriter instead.
class OutputBuffer {
public:
    // Keeps a reference to the dictionary, which therefore has to outlive the buffer: startRows
    // still reads it.
    OutputBuffer(int descriptor, const TargetDictionary& target)
        : descriptor(descriptor), target(target),
          spss(target.format == StatisticalFormat::sav || target.format == StatisticalFormat::zsav),
          zsav(target.format == StatisticalFormat::zsav) {
        pending.reserve(capacity);
    }

    // The callback ReadStat calls for its output, with the OutputBuffer as context. No exception
    // may unwind through ReadStat's C code, so one is stored in failure and -1 reported instead.
    static ssize_t write(const void* data, std::size_t length, void* context) {
        auto* self = static_cast<OutputBuffer*>(context);
        try {
            // From the moment the block writer exists, ReadStat's bytes go to it and no longer to
            // pending.
            if (self->blocks) {
                self->blocks->append(std::string_view(static_cast<const char*>(data), length));
                return static_cast<ssize_t>(length);
            }
            self->pending.append(static_cast<const char*>(data), length);
            // Until the rows start, an SPSS dictionary stays in memory even past the capacity,
            // since startRows rewrites it in place and inserts records into it. Other formats are
            // written out as soon as 1 MiB has gathered.
            if (self->pending.size() >= capacity && (!self->spss || self->rowsStarted)) {
                self->flush();
            }
        } catch (...) {
            self->failure = std::current_exception();
            return -1;
        }
        return static_cast<ssize_t>(length);
    }

    // The dictionary is written: what follows are the rows.
    void startRows() {
        // finish() calls this again, which covers a table without rows; the guard keeps the
        // dictionary from being changed twice.
        if (rowsStarted) {
            return;
        }
        rowsStarted = true;
        if (spss) {
            std::vector<std::string> shortNames;
            // The extension records are built from the short names collected here, so the names
            // must be settled first, and the records are added only when that succeeds.
            if (giveUniqueShortNames(pending, target, &shortNames)) {
                insertBeforeDictionaryEnd(pending, savExtensionRecords(target, shortNames));
            }
        }
        if (zsav) {
            // The flush has to come first: it puts the finished dictionary out and brings written
            // up to its full length, the position the block writer is given to start from.
            flush();
            blocks.emplace(descriptor, written);
        }
    }

    void finish() {
        // For a table without rows this is the first call, so the held dictionary still gets its
        // short names and, for a .zsav, its block writer.
        startRows();
        if (blocks) {
            blocks->finish();
        }
        flush();
    }

    // Rethrows what went wrong inside a write, if anything did.
    void rethrowFailure() const {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

private:
    void flush() {
        // Only while written is 0 does pending begin with the file's first byte, and 76 bytes are
        // needed to reach the field at 72 to 75.
        if (zsav && written == 0 && pending.size() >= 76) {
            // "$FL3" and compression 2 (zlib) instead of "$FL2" and 1 (bytecode).
            pending[3] = '3';
            const std::int32_t zlib = 2;
            std::memcpy(pending.data() + 72, &zlib, sizeof zlib);
        }
        // Thrown during a write callback, this error is caught there and kept; thrown from
        // startRows or finish, it goes straight to the caller.
        if (int error = orvo::writeAllTo(descriptor, std::as_bytes(std::span(pending)))) {
            orvo::throwSystemError(error, "Cannot write the file");
        }
        written += pending.size();
        pending.clear();
    }

    static constexpr std::size_t capacity = 1 << 20;
    int descriptor;
    const TargetDictionary& target;
    bool spss;
    bool zsav;
    bool rowsStarted = false;
    std::string pending;
    std::uint64_t written = 0;
    // Set only for a .zsav, once its dictionary has been written out.
    std::optional<ZsavBlockWriter> blocks;
    std::exception_ptr failure;
};

// Drives ReadStat's writer through one file. The constructor declares all metadata; after it come
// addLongText and writeRows as frames arrive, then finish once. Writing proper begins lazily, with
// the first batch or in finish, because ReadStat needs the labels and variables before it begins.
class Writer {
public:
    Writer(OutputBuffer& output, const TargetDictionary& dictionary)
        : output(output), dictionary(dictionary),
          rules(targetRules(dictionary.format, dictionary.transportVersion)),
          writer(readstat_writer_init(), &readstat_writer_free) {
        if (!writer) {
            throw std::bad_alloc();
        }
        check(readstat_set_data_writer(writer.get(), &OutputBuffer::write));
        if (dictionary.format == StatisticalFormat::dta) {
            check(readstat_writer_set_file_format_version(
                writer.get(), dictionary.variables.size() > stataVariableLimit ? 119 : 118));
        } else if (dictionary.format == StatisticalFormat::xpt) {
            check(
                readstat_writer_set_file_format_version(writer.get(), dictionary.transportVersion));
            check(readstat_writer_set_table_name(writer.get(), dictionary.memberName.c_str()));
        } else {
            // A .zsav too: its blocks are made of the row-compressed bytes (OutputBuffer).
            check(readstat_writer_set_compression(writer.get(), READSTAT_COMPRESS_ROWS));
        }
        if (!dictionary.fileLabel.empty()) {
            check(readstat_writer_set_file_label(writer.get(), dictionary.fileLabel.c_str()));
        }
        // Label sets come before variables, which refer to them by index, and the weight comes
        // after, since it is looked up among the variables made.
        addLabelSets();
        addVariables();
        for (const std::string& note : dictionary.notes) {
            readstat_add_note(writer.get(), note.c_str());
        }
        if (dictionary.weight >= 0) {
            check(readstat_writer_set_fweight_variable(
                writer.get(), variables[static_cast<std::size_t>(dictionary.weight)]));
        }
    }

    // The order of these calls matters: a cell names its long text by index, and insert() asks
    // ReadStat for the reference at that index.
    void addLongText(const std::string& text) {
        if (!readstat_add_string_ref(writer.get(), text.c_str())) {
            throw std::bad_alloc();
        }
    }

    // A batch carries cells only, row after row, so each row takes one cell for each variable in
    // dictionary order.
    void writeRows(std::string_view payload) {
        if (!begun) {
            begin();
        }
        RowBatchReader rows(payload);
        while (!rows.atEnd()) {
            // The row count was announced to ReadStat in begin(), so a row beyond it is refused
            // before anything of it is written: with a count of 2, the third row stops here.
            if (++rowsWritten > dictionary.rowCount) {
                malformed();
            }
            check(readstat_begin_row(writer.get()));
            // The switch has to happen between the dictionary and the first row's bytes, as a
            // .zsav sends the two along different paths.
            if (rowsWritten == 1) {
                output.startRows(); // the first row began by writing the dictionary
            }
            for (readstat_variable_t* variable : variables) {
                insert(variable, rows.next());
            }
            check(readstat_end_row(writer.get()));
        }
    }

    std::uint64_t finish() {
        // A table without rows may come with no batch at all; the file is then begun here.
        if (!begun) {
            begin();
        }
        if (rowsWritten != dictionary.rowCount) {
            malformed();
        }
        // ReadStat may still write while ending, so the output can be finished only afterwards.
        check(readstat_end_writing(writer.get()));
        output.finish();
        return rowsWritten;
    }

private:
    void check(readstat_error_t error) const {
        if (error == READSTAT_OK) {
            return;
        }
        // The stored exception is the real cause when a write failed; ReadStat's own code would
        // only say that writing did not work, so it is used second.
        output.rethrowFailure();
        throw orvo::OrvoError(std::string("ReadStat refused it: ") + readstat_error_message(error) +
                              ".");
    }

    // Makes the sets in dictionary order, so that a variable's labelSet is an index into
    // labelSets. The key type is chosen for a whole set: text if the set is for text, else 32-bit
    // integers where the format's rules want whole numbers, else doubles.
    void addLabelSets() {
        const bool wholeKeys = rules.labelKeys == LabelKeys::wholeNumbers;
        for (const TargetLabelSet& set : dictionary.labelSets) {
            const readstat_type_t type = set.forText ? READSTAT_TYPE_STRING
                                         : wholeKeys ? READSTAT_TYPE_INT32
                                                     : READSTAT_TYPE_DOUBLE;
            readstat_label_set_t* made =
                readstat_add_label_set(writer.get(), type, set.name.c_str());
            for (const TargetLabel& label : set.labels) {
                switch (label.key) {
                case TargetLabel::Key::text:
                    readstat_label_string_value(made, label.text.c_str(), label.label.c_str());
                    break;
                case TargetLabel::Key::tagged:
                    readstat_label_tagged_value(made, label.tag, label.label.c_str());
                    break;
                case TargetLabel::Key::number:
                    if (wholeKeys) {
                        readstat_label_int32_value(made, static_cast<std::int32_t>(label.number),
                                                   label.label.c_str());
                    } else {
                        readstat_label_double_value(made, label.number, label.label.c_str());
                    }
                    break;
                }
            }
            labelSets.push_back(made);
        }
    }

    static readstat_type_t typeOf(TargetStorage storage) {
        switch (storage) {
        case TargetStorage::int8:
            return READSTAT_TYPE_INT8;
        case TargetStorage::int16:
            return READSTAT_TYPE_INT16;
        case TargetStorage::int32:
            return READSTAT_TYPE_INT32;
        case TargetStorage::float32:
            return READSTAT_TYPE_FLOAT;
        case TargetStorage::float64:
            return READSTAT_TYPE_DOUBLE;
        case TargetStorage::text:
            return READSTAT_TYPE_STRING;
        case TargetStorage::longText:
            return READSTAT_TYPE_STRING_REF;
        }
        // Reached only for a value outside the enumerators, as each of them returns above.
        return READSTAT_TYPE_DOUBLE;
    }

    // Unknown measures and alignments and a width of 0 are not passed on, which leaves ReadStat's
    // own defaults in place. Larger widths are capped: 40000 becomes 32767.
    static void setLayout(readstat_variable_t* variable, const VariableLayout& layout) {
        switch (layout.measure) {
        case Measure::nominal:
            readstat_variable_set_measure(variable, READSTAT_MEASURE_NOMINAL);
            break;
        case Measure::ordinal:
            readstat_variable_set_measure(variable, READSTAT_MEASURE_ORDINAL);
            break;
        case Measure::scale:
            readstat_variable_set_measure(variable, READSTAT_MEASURE_SCALE);
            break;
        case Measure::unknown:
            break;
        }
        switch (layout.alignment) {
        case Alignment::left:
            readstat_variable_set_alignment(variable, READSTAT_ALIGNMENT_LEFT);
            break;
        case Alignment::center:
            readstat_variable_set_alignment(variable, READSTAT_ALIGNMENT_CENTER);
            break;
        case Alignment::right:
            readstat_variable_set_alignment(variable, READSTAT_ALIGNMENT_RIGHT);
            break;
        case Alignment::unknown:
            break;
        }
        if (layout.width > 0) {
            readstat_variable_set_display_width(variable,
                                                static_cast<int>(std::min(layout.width, 32767u)));
        }
    }

    // Keeps variables in the order of the dictionary; the weight's index and the cells of each row
    // rely on that.
    void addVariables() {
        for (const TargetVariable& target : dictionary.variables) {
            readstat_variable_t* variable = readstat_add_variable(
                writer.get(), target.name.c_str(), typeOf(target.storage), target.width);
            if (!variable) {
                throw std::bad_alloc();
            }
            if (!target.label.empty()) {
                readstat_variable_set_label(variable, target.label.c_str());
            }
            if (!target.format.empty()) {
                readstat_variable_set_format(variable, target.format.c_str());
            }
            setLayout(variable, target.layout);
            const bool spss = dictionary.format == StatisticalFormat::sav ||
                              dictionary.format == StatisticalFormat::zsav;
            // A negative index means no label set. In an SPSS file, a variable that
            // takesLongStringLabels() picks out is not given its set through ReadStat either.
            if (target.labelSet >= 0 && !(spss && takesLongStringLabels(target))) {
                readstat_variable_set_label_set(
                    variable, labelSets[static_cast<std::size_t>(target.labelSet)]);
            }
            for (const MissingRange& range : target.missing) {
                // Text with equal ends is declared as a single value and otherwise as a range.
                // Numbers are declared as a range either way, so the single value 9 becomes 9 to
                // 9.
                if (range.lo.isText()) {
                    check(range.lo == range.hi ? readstat_variable_add_missing_string_value(
                                                     variable, range.lo.string().c_str())
                                               : readstat_variable_add_missing_string_range(
                                                     variable, range.lo.string().c_str(),
                                                     range.hi.string().c_str()));
                } else if (range.lo.isNumber() && range.hi.isNumber()) {
                    check(readstat_variable_add_missing_double_range(
                        variable, *range.lo.numberValue(), *range.hi.numberValue()));
                }
            }
            variables.push_back(variable);
        }
    }

    // Hands ReadStat the output as the context for OutputBuffer::write. The validation follows the
    // begin call because that call tells ReadStat which format's rules apply; the default branch
    // serves both .sav and .zsav.
    void begin() {
        begun = true;
        const long rows = static_cast<long>(dictionary.rowCount);
        switch (dictionary.format) {
        case StatisticalFormat::dta:
            check(readstat_begin_writing_dta(writer.get(), &output, rows));
            break;
        case StatisticalFormat::xpt:
            check(readstat_begin_writing_xport(writer.get(), &output, rows));
            break;
        default:
            check(readstat_begin_writing_sav(writer.get(), &output, rows));
        }
        check(readstat_validate_metadata(writer.get()));
        for (readstat_variable_t* variable : variables) {
            check(readstat_validate_variable(writer.get(), variable));
        }
    }

    // Chooses by the cell's code first and the column's type second. A number, text or long text
    // whose column has another kind of type is refused instead of converted.
    void insert(readstat_variable_t* variable, const RequestCell& cell) {
        const readstat_type_t type = readstat_variable_get_type(variable);
        switch (cell.code) {
        case CellCode::missing:
            check(readstat_insert_missing_value(writer.get(), variable));
            return;
        case CellCode::tagged: {
            char tag = cell.tag;
            if (rules.tagsInCapitals) {
                // toupper is undefined for negative values other than EOF, which a plain char may
                // hold, hence the detour through unsigned char.
                tag = static_cast<char>(std::toupper(static_cast<unsigned char>(tag))); // .A–.Z
            }
            check(readstat_insert_tagged_missing_value(writer.get(), variable, tag));
            return;
        }
        // Numbers arrive as doubles whatever the column stores. The integer casts drop a fraction,
        // so 2.9 would become 2, and they need a value that fits the type.
        case CellCode::number: {
            const double value = cell.number;
            switch (type) {
            case READSTAT_TYPE_INT8:
                check(readstat_insert_int8_value(writer.get(), variable,
                                                 static_cast<std::int8_t>(value)));
                return;
            case READSTAT_TYPE_INT16:
                check(readstat_insert_int16_value(writer.get(), variable,
                                                  static_cast<std::int16_t>(value)));
                return;
            case READSTAT_TYPE_INT32:
                check(readstat_insert_int32_value(writer.get(), variable,
                                                  static_cast<std::int32_t>(value)));
                return;
            case READSTAT_TYPE_FLOAT:
                check(
                    readstat_insert_float_value(writer.get(), variable, static_cast<float>(value)));
                return;
            case READSTAT_TYPE_DOUBLE:
                check(readstat_insert_double_value(writer.get(), variable, value));
                return;
            default:
                malformed();
            }
        }
        case CellCode::text: {
            if (type != READSTAT_TYPE_STRING) {
                malformed();
            }
            // ReadStat wants a terminated string, so the cell's text is copied into a member whose
            // memory is reused from cell to cell.
            text.assign(cell.text);
            check(readstat_insert_string_value(writer.get(), variable, text.c_str()));
            return;
        }
        case CellCode::longText: {
            readstat_string_ref_t* reference =
                readstat_get_string_ref(writer.get(), static_cast<int>(cell.index));
            // The reference is null when no long text with this index has been added.
            if (!reference || type != READSTAT_TYPE_STRING_REF) {
                malformed();
            }
            check(readstat_insert_string_ref(writer.get(), variable, reference));
            return;
        }
        }
        malformed();
    }

    // Both references must stay valid for the Writer's whole life; writeTable declares their
    // objects before it, so they are destroyed after it.
    OutputBuffer& output;
    const TargetDictionary& dictionary;
    const TargetRules& rules;
    std::unique_ptr<readstat_writer_t, decltype(&readstat_writer_free)> writer;
    // These sets and the variables below belong to ReadStat's writer and are freed with it, so
    // they are never freed here.
    std::vector<readstat_label_set_t*> labelSets;
    std::vector<readstat_variable_t*> variables;
    std::string text;
    bool begun = false;
    std::uint64_t rowsWritten = 0;
};

} // namespace

// The format is given twice, by the caller and in the dictionary, and the two must agree before
// anything is written.
std::uint64_t writeTable(int requestDescriptor, int outputDescriptor, StatisticalFormat format) {
    RequestReader request(requestDescriptor);
    std::string payload;
    if (request.next(payload) != Request::dictionary) {
        malformed();
    }
    const TargetDictionary dictionary = decodeDictionary(payload);
    if (dictionary.format != format) {
        malformed();
    }
    OutputBuffer output(outputDescriptor, dictionary);
    Writer writer(output, dictionary);
    // Only the end frame or an exception leaves the loop. A second dictionary frame falls to the
    // default and is refused, and a connection closed before the end frame fails inside next().
    for (;;) {
        switch (request.next(payload)) {
        case Request::longText:
            writer.addLongText(payload);
            break;
        case Request::rows:
            writer.writeRows(payload);
            break;
        case Request::end:
            return writer.finish();
        default:
            malformed();
        }
    }
}

} // namespace lumetra::helper
