// Stands in for lumetra-helper in tests of how the application survives a reader that
// misbehaves. LUMETRA_FAKE_READER says how:
//   crash      dies by a signal            hang       never answers
//   killed     is killed (SIGKILL), as by the kernel short of memory or by a person
//   terminated is stopped by SIGTERM, as by a person or a service manager
//   truncated  stops inside a frame        garbage    sends bytes that are no report
//   silent     exits without a word        exit       fails with status 3
//   lies       reports rows the spool does not hold
//   stalls     reports some progress, then never another word
//   miscounts  gives the number of variables in a frame of the wrong size
//   peeks      tells of first rows that end past what the spool holds
//   shows-then-stalls  writes and tells of its first rows, then never another word
//   empty-set  a whole report of a multiple-response set without variables
//   short-rows a whole report of two variables whose rows hold one cell each
//   two-columns a whole report of two variables, whatever columns were asked for
//   keeps-all  a whole report of two variables that says the condition kept its three rows,
//              whatever the condition
//   rows-past  the same, telling a row past the end of the file
// and, as the writer of SPSS, Stata and SAS transport files:
//   writer-dies        reads part of the request, then dies by a signal
//   writer-never-reads takes nothing of the request and never answers
//   writer-miscounts   reads the whole request, then says it wrote one row
#include "LumetraCore/helper/Frames.h"
#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/helper/WriterReport.h"
#include "LumetraCore/model/CellJson.h"
#include "LumetraCore/spool/SpoolRecord.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

using lumetra::helperProtocol::Frame;

void send(const std::string& bytes) {
    [[maybe_unused]] auto written =
        ::write(lumetra::helperProtocol::reportSlot, bytes.data(), bytes.size());
}

std::string frame(Frame type, const std::string& payload) {
    std::string out;
    lumetra::frames::append(out, static_cast<char>(type), payload);
    return out;
}

std::string count(std::uint64_t value) {
    return std::string(reinterpret_cast<const char*>(&value), 8);
}

// A report that is whole and well framed: number variables x0, x1, … and three rows of
// `cellsPerRow` cells each in the spool, with these details (DictionaryDetails.h).
// chosen: the frames that tell the rows a condition kept, if any.
void sendWholeReport(std::size_t variables, std::size_t cellsPerRow, const std::string& details,
                     const std::string& chosen = {}) {
    orvo::ByteBuffer records;
    lumetra::SpoolRecordWriter record(records);
    std::string ends;
    constexpr std::uint64_t rows = 3;
    for (std::uint64_t row = 0; row < rows; ++row) {
        for (std::size_t cell = 0; cell < cellsPerRow; ++cell) {
            record.number(static_cast<double>(row));
        }
        record.endRecord();
        ends += count(records.size());
    }
    [[maybe_unused]] auto written =
        ::write(lumetra::helperProtocol::spoolSlot, records.data(), records.size());
    std::string report = frame(Frame::variableCount, count(variables));
    for (std::size_t i = 0; i < variables; ++i) {
        std::string variable(4, '\0'); // no label set
        lumetra::Variable x;
        x.name = "x";
        x.name += std::to_string(i);
        x.kind = "Float64";
        x.format = "F8.0";
        lumetra::appendVariableJson(variable, x);
        report += frame(Frame::variable, variable);
    }
    report += frame(Frame::labels, lumetra::labelSetsJson({}));
    if (!details.empty()) {
        report += frame(Frame::details, details);
    }
    send(report + frame(Frame::recordEnds, ends) + chosen +
         frame(Frame::done, count(rows) + count(0)));
}

} // namespace

int main() {
    const char* mode = std::getenv("LUMETRA_FAKE_READER");
    std::string how = mode ? mode : "";
    if (how == "crash") {
        std::raise(SIGSEGV);
    } else if (how == "killed") {
        std::raise(SIGKILL);
    } else if (how == "terminated") {
        std::raise(SIGTERM);
    } else if (how == "noisy-abort") {
        // What glibc prints when a parser corrupts its heap.
        std::fputs("double free or corruption (out)\n", stderr);
        std::abort();
    } else if (how == "hang") {
        for (;;) {
            ::pause();
        }
    } else if (how == "stalls") {
        const double fraction = 0.25;
        send(frame(Frame::progress, std::string(reinterpret_cast<const char*>(&fraction), 8)));
        for (;;) {
            ::pause();
        }
    } else if (how == "truncated") {
        send(frame(Frame::progress, std::string(8, '\0')).substr(0, 7));
    } else if (how == "garbage") {
        send("this is not a report at all");
    } else if (how == "miscounts") {
        std::uint64_t rows = 0;
        send(frame(Frame::variableCount, std::string(4, '\1')) +
             frame(Frame::done,
                   std::string(reinterpret_cast<const char*>(&rows), 8) + std::string(8, '\0')));
    } else if (how == "peeks") {
        std::uint64_t end = 1000000;
        std::uint64_t rows = 1;
        send(frame(Frame::recordEnds, std::string(reinterpret_cast<const char*>(&end), 8)) +
             frame(Frame::firstRows, std::string(reinterpret_cast<const char*>(&rows), 8)));
    } else if (how == "shows-then-stalls") {
        // One number variable, "x", and rows 0 … 199 of it.
        orvo::ByteBuffer records;
        lumetra::SpoolRecordWriter record(records);
        std::string ends;
        const auto count = static_cast<std::uint64_t>(lumetra::helperProtocol::firstRowsCount);
        for (std::uint64_t row = 0; row < count; ++row) {
            record.number(static_cast<double>(row));
            record.endRecord();
            const std::uint64_t end = records.size();
            ends.append(reinterpret_cast<const char*>(&end), 8);
        }
        [[maybe_unused]] auto written =
            ::write(lumetra::helperProtocol::spoolSlot, records.data(), records.size());
        std::string variable(4, '\0'); // no label set
        lumetra::Variable x;
        x.name = "x";
        x.kind = "Float64";
        x.format = "F8.0";
        lumetra::appendVariableJson(variable, x);
        const std::uint64_t one = 1;
        send(frame(Frame::variableCount, std::string(reinterpret_cast<const char*>(&one), 8)) +
             frame(Frame::variable, variable) + frame(Frame::labels, lumetra::labelSetsJson({})) +
             frame(Frame::recordEnds, ends) +
             frame(Frame::firstRows, std::string(reinterpret_cast<const char*>(&count), 8)));
        for (;;) {
            ::pause();
        }
    } else if (how == "empty-set") {
        sendWholeReport(1, 1,
                        R"({"variables":[{}],"responseSets":[{"name":"$none","label":"",)"
                        R"("kind":"categories","variables":[]}]})");
    } else if (how == "short-rows") {
        sendWholeReport(2, 1, "");
    } else if (how == "two-columns") {
        sendWholeReport(2, 2, "");
    } else if (how == "keeps-all" || how == "rows-past") {
        const std::uint64_t fileRows = how == "keeps-all" ? 3 : 2;
        sendWholeReport(2, 2, "",
                        frame(Frame::chosenRows, count(0) + count(1) + count(2)) +
                            frame(Frame::fileRows, count(fileRows)));
    } else if (how == "writer-dies") {
        static char part[65536];
        [[maybe_unused]] auto taken = ::read(lumetra::helperProtocol::inputSlot, part, sizeof part);
        std::raise(SIGSEGV);
    } else if (how == "writer-never-reads") {
        for (;;) {
            ::pause();
        }
    } else if (how == "writer-miscounts") {
        static char chunk[65536];
        while (::read(lumetra::helperProtocol::inputSlot, chunk, sizeof chunk) > 0) {
        }
        send(lumetra::writtenFrame(1));
    } else if (how == "exit") {
        return 3;
    } else if (how == "lies") {
        std::uint64_t end = 1000000;
        std::uint64_t rows = 1;
        send(frame(Frame::recordEnds, std::string(reinterpret_cast<const char*>(&end), 8)) +
             frame(Frame::done,
                   std::string(reinterpret_cast<const char*>(&rows), 8) + std::string(8, '\0')));
    }
    return 0; // "silent"
}
