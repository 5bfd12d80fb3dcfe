// lumetra-helper: parses one SPSS, Stata or SAS file for Lumetra inside a locked-down process,
// or writes one SPSS, Stata or SAS transport file.
//   lumetra-helper FORMAT SOURCE_NAME PARENT_PID
//                  [ENCODING [whole|partial|dictionary [COLUMNS [where]]]]
//   (FORMAT: see HelperProtocol.h; ENCODING may be empty; "partial" keeps the rows of a file cut
//   short, "dictionary" reads no more than its first row; COLUMNS, "0,3,7", the only columns read,
//   empty for all; "where": only the rows the condition on descriptor 6 keeps are spooled)
//   lumetra-helper write sav|zsav|dta|xpt PARENT_PID
// It finds its descriptors on the slots of HelperProtocol.h, and opens nothing by name.
#include "LumetraCore/helper/ConditionRequest.h"
#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/helper/WriterReport.h"
#include "LumetraCore/spool/RowSpool.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/SystemError.h"
#include "helper/LenientConversion.h"
#include "helper/ParseSource.h"
#include "helper/ReportWriter.h"
#include "helper/Sandbox.h"
#include "helper/TableWriter.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

using namespace lumetra;

// Parsing or writing for nobody wastes a core for seconds: the helper ends with its parent.
// The parent may have gone before the request was made, so check that it is still the one
// that started us.
bool bindToParent(const char* parent) {
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && std::to_string(::getppid()) == parent;
}

// Everything on a descriptor, to its end.
std::string readAllFrom(int descriptor) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count == 0) {
            return bytes;
        }
        if (count < 0 && errno != EINTR) {
            orvo::throwSystemError("Cannot read the condition to choose rows by");
        }
        if (count > 0) {
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
    }
}

int write(StatisticalFormat format, const char* parent) {
    using namespace lumetra::helperProtocol;
    if (!bindToParent(parent)) {
        return 3;
    }
    std::string report;
    try {
        ::tzset(); // the file's time stamp is local time; the zone cannot be read once locked
        helper::lockDown(helper::SandboxRole::writer);
        report = writtenFrame(helper::writeTable(inputSlot, spoolSlot, format));
    } catch (const std::exception& error) {
        report = failedFrame(error);
    }
    std::_Exit(orvo::writeAllTo(reportSlot, std::as_bytes(std::span(report))) == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char** argv) {
    using namespace lumetra::helperProtocol;
    // A full disk or a closed pipe must surface as errors to report, not as fatal signals.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    if (argc == 4 && argv[1] == writeModeArgument) {
        const auto format = statisticalFormatNamed(argv[2]);
        return format ? write(*format, argv[3]) : 2;
    }
    const auto format = argc >= 4 && argc <= 8 ? formatFromArgument(argv[1]) : std::nullopt;
    const std::string_view scope = argc >= 6 ? argv[5] : "";
    const std::string_view columnList = argc >= 7 ? argv[6] : "";
    const auto columns =
        columnList.empty() ? std::vector<std::size_t>{} : decodeColumns(columnList);
    const bool where = argc == 8 && argv[7] == whereArgument;
    if (!format || !columns || (argc == 8 && !where) ||
        (argc >= 6 && scope != partialArgument && scope != dictionaryArgument &&
         scope != wholeArgument) ||
        (where && scope == dictionaryArgument)) {
        return 2;
    }
    if (!bindToParent(argv[3])) {
        return 3;
    }
    helper::ReportWriter report(reportSlot);
    try {
        helper::ParseScope parseScope{scope == partialArgument, scope == dictionaryArgument,
                                      *columns};
        if (where) {
            // The application's own words, read before the sandbox closes: they name the rows
            // to keep, nothing more.
            parseScope.condition = decodeConditionRequest(readAllFrom(conditionSlot));
            ::close(conditionSlot);
        }
        helper::lockDown();
        RowSpool spool{orvo::FileHandle(spoolSlot)};
        auto lastReport = std::chrono::steady_clock::now();
        const std::string encoding = argc >= 5 ? argv[4] : "";
        helper::ParsedSource parsed = helper::parseSource(
            inputSlot, *format, argv[2], spool,
            [&](double fraction) {
                // ReadStat reports every row; a few reports a second are plenty.
                auto now = std::chrono::steady_clock::now();
                if (now - lastReport >= std::chrono::milliseconds(100)) {
                    lastReport = now;
                    report.progress(fraction);
                }
            },
            encoding,
            [&report](const TableDictionary& dictionary, std::span<const std::uint64_t> offsets) {
                report.firstRows(dictionary, offsets);
            },
            std::move(parseScope));
        report.progress(1.0);
        if (parsed.firstRowsTold) {
            report.restOfDictionary(parsed.dictionary, parsed.labelsAfterFirstRows);
        } else {
            report.dictionary(parsed.dictionary);
        }
        report.recordEnds(spool.offsets().subspan(1));
        report.cellCheckpoints(parsed.cellCheckpoints);
        if (where) {
            report.chosenRows(parsed.chosenRows, parsed.fileRowCount);
        }
        report.done(static_cast<std::uint64_t>(spool.rowCount()),
                    parsed.replacedBytes + helper::lenientConversionReplacements());
    } catch (const std::exception& error) {
        report.failure(error);
    }
    // _Exit: nothing is left to clean up that the kernel does not, and a sanitizer's leak check
    // at exit would need to trace this process, which the filter rightly refuses.
    std::_Exit(report.flush() ? 0 : 1);
}
