#include "LumetraCore/open/ReaderProcess.h"

#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/open/ReaderProtocol.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace lumetra {

namespace {

using namespace readerProtocol;

[[noreturn]] void throwDamaged(const std::string& sourceName) {
    throw orvo::OrvoError(damagedFileSentence(sourceName));
}

// Kills and reaps the reader unless it was waited for: no path leaves a process behind.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : pid(pid) {}
    ~ChildProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Returns the wait status.
    int wait() {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        return status;
    }
    void kill() { ::kill(pid, SIGKILL); }

private:
    pid_t pid;
};

// A copy of a descriptor numbered above the reader's slots, so that the dup2 calls in the
// child cannot overwrite one another.
orvo::FileHandle highCopy(int descriptor) {
    orvo::FileHandle copy(::fcntl(descriptor, F_DUPFD_CLOEXEC, 10));
    if (!copy.isOpen()) {
        orvo::throwSystemError("Cannot start the reader");
    }
    return copy;
}

class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions; }

private:
    posix_spawn_file_actions_t actions;
};

class SpawnAttributes {
public:
    SpawnAttributes() { ::posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes; }

private:
    posix_spawnattr_t attributes;
};

// The reader's environment: ours, with the C library's allocator asked to back its heap with
// huge pages. ReadStat allocates a few kilobytes for each variable, and a table of 100,000
// variables then spent more time in page faults than in parsing; with huge pages it opens in
// less than half the time.
class ReaderEnvironment {
public:
    ReaderEnvironment() {
        constexpr std::string_view tunables = "GLIBC_TUNABLES=";
        std::string ownTunables;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string_view entry(*variable);
            if (entry.starts_with(tunables)) {
                ownTunables = std::string(entry.substr(tunables.size())) + ":";
            } else {
                pointers.push_back(*variable);
            }
        }
        tunablesEntry = std::string(tunables) + ownTunables + "glibc.malloc.hugetlb=1";
        pointers.push_back(tunablesEntry.data());
        pointers.push_back(nullptr);
    }
    char** get() { return pointers.data(); }

private:
    std::string tunablesEntry;
    std::vector<char*> pointers;
};

} // namespace

std::string damagedFileSentence(const std::string& sourceName) {
    return "Cannot read " + orvo::quotedFileName(sourceName) +
           ": the file is damaged (the reader stopped unexpectedly).";
}

std::filesystem::path defaultReaderExecutable() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return self.parent_path() / "lumetra-reader";
}

ReaderReport runReaderProcess(const ReaderProcessOptions& options, int inputDescriptor,
                              int spoolDescriptor, SourceFormat format,
                              const std::string& sourceName, const ProgressObserver& progress,
                              std::stop_token stop) {
    if (stop.stop_requested()) {
        throw OperationCancelled();
    }
    const std::filesystem::path executable =
        options.executable.empty() ? defaultReaderExecutable() : options.executable;
    if (::access(executable.c_str(), X_OK) != 0) {
        throw orvo::OrvoError("Cannot read " + orvo::quotedFileName(sourceName) +
                              ": Lumetra\u2019s reader program is missing (looked for \u201C" +
                              executable.string() + "\u201D).");
    }
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        orvo::throwSystemError("Cannot start the reader");
    }
    orvo::FileHandle reportRead(pipeEnds[0]);
    orvo::FileHandle reportWrite(pipeEnds[1]);
    orvo::FileHandle input = highCopy(inputDescriptor);
    orvo::FileHandle spool = highCopy(spoolDescriptor);
    orvo::FileHandle report = highCopy(reportWrite.descriptor());
    reportWrite.close();

    SpawnActions actions;
    ::posix_spawn_file_actions_adddup2(actions.get(), input.descriptor(), inputSlot);
    ::posix_spawn_file_actions_adddup2(actions.get(), spool.descriptor(), spoolSlot);
    ::posix_spawn_file_actions_adddup2(actions.get(), report.descriptor(), reportSlot);
    ::posix_spawn_file_actions_addclosefrom_np(actions.get(), reportSlot + 1);
    if (!options.showDiagnostics) {
        ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    SpawnAttributes attributes;
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(attributes.get(), &none);
    ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK);

    std::string executablePath = executable.string();
    std::string formatName(formatArgument(format));
    std::string parent = std::to_string(::getpid());
    std::string encoding = options.encoding;
    std::array<char*, 6> arguments = {executablePath.data(),
                                      formatName.data(),
                                      const_cast<char*>(sourceName.c_str()),
                                      parent.data(),
                                      encoding.empty() ? nullptr : encoding.data(),
                                      nullptr};
    pid_t pid = 0;
    ReaderEnvironment environment;
    if (int error = ::posix_spawn(&pid, executablePath.c_str(), actions.get(), attributes.get(),
                                  arguments.data(), environment.get())) {
        orvo::throwSystemError(error,
                               "Cannot start the reader for " + orvo::quotedFileName(sourceName));
    }
    ChildProcess child(pid);
    input.close();
    spool.close();
    report.close();

    // A stop request wakes the wait below at once, from whichever thread asks.
    orvo::FileHandle stopSignal(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stopSignal.isOpen()) {
        orvo::throwSystemError("Cannot start the reader");
    }
    std::stop_callback onStop(stop, [&stopSignal] {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(stopSignal.descriptor(), &one, sizeof one);
    });

    ReportReader reader;
    if (progress) {
        reader.onProgress = [&progress](double fraction) {
            progress(Progress::ofFraction(fraction));
        };
    }
    std::array<char, 65536> chunk;
    auto lastHeard = std::chrono::steady_clock::now();
    for (;;) {
        std::array<pollfd, 2> waiting{
            {{reportRead.descriptor(), POLLIN, 0}, {stopSignal.descriptor(), POLLIN, 0}}};
        int ready = ::poll(waiting.data(), waiting.size(), 250);
        if (ready < 0 && errno != EINTR) {
            orvo::throwSystemError("Cannot hear from the reader");
        }
        if (stop.stop_requested()) {
            throw OperationCancelled(); // the child is killed and reaped on the way out
        }
        if (ready <= 0) {
            if (std::chrono::steady_clock::now() - lastHeard > options.stallTimeout) {
                child.kill();
                throwDamaged(sourceName);
            }
            continue;
        }
        ssize_t count = ::read(reportRead.descriptor(), chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break; // the reader closed its end: it is done, or dead
        }
        lastHeard = std::chrono::steady_clock::now();
        try {
            reader.feed(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
        } catch (const ReportError&) {
            throwDamaged(sourceName);
        }
    }
    int status = child.wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throwDamaged(sourceName);
    }
    try {
        ReaderReport result = reader.finish();
        if (!result.failure && !result.rowCount) {
            throwDamaged(sourceName);
        }
        return result;
    } catch (const ReportError&) {
        throwDamaged(sourceName);
    }
}

} // namespace lumetra
