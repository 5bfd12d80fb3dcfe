#pragma once

#include "LumetraCore/helper/ReaderReport.h"
#include "LumetraCore/helper/WriterReport.h"
#include "LumetraCore/model/HelperOptions.h"
#include "LumetraCore/model/Progress.h"

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace lumetra {

// One run of Lumetra's sandboxed helper program (lumetra-helper): it is handed its descriptors
// on fixed slots, reports in the frames of HelperProtocol.h on a pipe, and dies with us.
// Whatever way the run ends, the process is killed and reaped: no path leaves one behind.
class HelperProcess {
public:
    // Starts the helper with these arguments, our process id put in as the third (which it
    // checks against its parent's), each descriptor of `slots` dup'ed onto its slot number; the
    // report pipe is made here and put on `reportSlot`. Every failure of the run is a sentence
    // about `file` that starts with `verb` ("Cannot read “x.sav”: …") and names that file.
    HelperProcess(const HelperOptions& options, const std::vector<std::string>& arguments,
                  const std::vector<std::pair<int, int>>& slots, int reportSlot, std::string verb,
                  std::filesystem::path file);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Reads the report until the helper closes its end, then reaps it. Throws OrvoError with
    // `damagedCause` when the helper dies, stays silent past the stall timeout, exits badly or
    // reports nonsense, and OperationCancelled as soon as `stop` is requested.
    // firstRows is handed the report of the first rows when the helper sends one.
    ReaderReport collectReport(const ProgressObserver& progress, std::stop_token stop,
                               std::string_view damagedCause,
                               const std::function<void(ReaderReport)>& firstRows = {});
    // The same for a helper that writes a file: its one frame, a failure or the rows written.
    WriterReport collectWriterReport(std::stop_token stop, std::string_view damagedCause);

    void kill();

    // The run's failure for a cause ("the helper stopped answering"), or for the helper's own.
    [[noreturn]] void fail(std::string_view cause) const;
    [[noreturn]] void fail(const HelperFailure& failure) const;

private:
    // Hands the report's bytes to feed as they come until the helper closes its end, then reaps
    // it; its failures as collectReport's. feed throws ReportError for bytes out of shape.
    void listen(const std::function<void(std::string_view)>& feed, std::stop_token stop,
                std::string_view damagedCause);

    pid_t pid = -1;
    int reportDescriptor = -1;
    std::chrono::milliseconds stallTimeout;
    std::string verb;
    std::filesystem::path file;
};

// The helper program beside the running executable.
std::filesystem::path defaultHelperExecutable();

} // namespace lumetra
