// lumetra-reader: parses one SPSS or Stata file for Lumetra inside a locked-down process.
//   lumetra-reader spss|stata SOURCE_NAME
// Descriptor 3 is the file (read-only), 4 the spool for the rows (already unlinked), 5 the pipe
// the report goes to. It opens nothing by name.
#include "LumetraCore/DataTable.h"
#include "LumetraCore/ReaderReport.h"
#include "LumetraCore/TableReader.h"
#include "reader/Sandbox.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int inputSlot = 3;
constexpr int spoolSlot = 4;
constexpr int reportSlot = 5;

} // namespace

int main(int argc, char** argv) {
    using namespace lumetra;
    // A full disk or a closed pipe must surface as errors to report, not as fatal signals.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    if (argc != 3 || (std::strcmp(argv[1], "spss") != 0 && std::strcmp(argv[1], "stata") != 0)) {
        return 2;
    }
    ReportWriter report(reportSlot);
    try {
        reader::lockDown();
        DataTable table(argv[2], orvo::FileHandle(spoolSlot));
        auto lastReport = std::chrono::steady_clock::now();
        TableReader::parse(inputSlot, std::strcmp(argv[1], "spss") == 0 ? SourceFormat::spss : SourceFormat::stata,
                           table, [&](double fraction) {
                               // ReadStat reports every row; a few reports a second are plenty.
                               auto now = std::chrono::steady_clock::now();
                               if (now - lastReport >= std::chrono::milliseconds(100)) {
                                   lastReport = now;
                                   report.progress(fraction);
                               }
                           });
        report.progress(1.0);
        for (std::size_t i = 0; i < table.variables().size(); ++i) {
            report.variable(table.sets()[i], table.variables()[i]);
        }
        report.labels(table.labels());
        report.recordEnds(table.offsets().subspan(1));
        report.done(static_cast<std::uint64_t>(table.rowCount()));
    } catch (const std::exception& error) {
        report.failure(error);
    }
    // _Exit: nothing is left to clean up that the kernel does not, and a sanitizer's leak check
    // at exit would need to trace this process, which the filter rightly refuses.
    std::_Exit(report.flush() ? 0 : 1);
}
