/*
 * Starts the helper program, reads its report pipe until it closes, and turns a bad ending into an
 * exception. Both collect methods pass listen a feed into their own report parser, and call the
 * parser's finish only after listen has reaped the child and judged its exit. listen uses up both
 * the pipe and the child, so one object serves one collect call. A pid of -1 means there is no
 * child left to signal or reap, which the destructor and kill rely on.
 */
#include "LumetraCore/helper/HelperProcess.h"

#include "LumetraCore/model/DamagedFileError.h"
#include "LumetraCore/model/OperationCancelled.h"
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

extern char** environ;

namespace lumetra {

namespace {

// A copy of a descriptor numbered above the helper's slots, so that the dup2 calls in the
// child cannot overwrite one another.
orvo::FileHandle highCopy(int descriptor) {
    // Takes the lowest free number from 10 up. Close-on-exec keeps the copy itself out of the
    // helper, while dup2 onto a slot yields a descriptor without that flag.
    orvo::FileHandle copy(::fcntl(descriptor, F_DUPFD_CLOEXEC, 10));
    if (!copy.isOpen()) {
        // Refused as an invalid argument when the descriptor limit is below the helper's slots:
        // the process has too few descriptors, which is what to say.
        orvo::throwSystemError(errno == EINVAL ? EMFILE : errno,
                               "Cannot start Lumetra\u2019s helper program",
                               orvo::FailureKind::helper);
    }
    return copy;
}

// Ties the C object's init and destroy to a scope, so a throw between setup and spawn still frees
// it. Copying is barred because two owners would destroy the same object twice.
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

// The helper's environment: ours, with the C library's allocator asked to back its heap with
// huge pages. ReadStat allocates a few kilobytes for each variable, and a table of 100,000
// variables then spent more time in page faults than in parsing; with huge pages it opens in
// less than half the time.
class HelperEnvironment {
public:
    // Merges the setting into an existing GLIBC_TUNABLES entry, so the user's own tunables
    // survive: "GLIBC_TUNABLES=a=1" becomes "GLIBC_TUNABLES=a=1:glibc.malloc.hugetlb=1". The
    // pointer list borrows from environ and from tunablesEntry, so both must stay unchanged until
    // posix_spawn returns.
    HelperEnvironment() {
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

// Waits again when a signal interrupts waitpid. On another error it gives up and leaves status as
// the caller set it.
void reap(pid_t pid, int& status) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

std::filesystem::path defaultHelperExecutable() {
    std::error_code error;
    // The link names the running executable itself, so the result does not depend on the working
    // directory or on argv[0].
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return self.parent_path() / "lumetra-helper";
}

HelperProcess::HelperProcess(const HelperOptions& options,
                             const std::vector<std::string>& arguments,
                             const std::vector<std::pair<int, int>>& slots, int reportSlot,
                             std::string verb, std::filesystem::path file)
    : stallTimeout(options.stallTimeout), verb(std::move(verb)), file(std::move(file)) {
    const std::filesystem::path executable =
        options.executable.empty() ? defaultHelperExecutable() : options.executable;
    // Checked ahead of the spawn so that the message can name the path looked for. fail needs verb
    // and file, which the initializer list has already set.
    if (::access(executable.c_str(), X_OK) != 0) {
        fail("Lumetra\u2019s helper program is missing (looked for \u201C" + executable.string() +
             "\u201D)");
    }
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        orvo::throwSystemError("Cannot start Lumetra\u2019s helper program",
                               orvo::FailureKind::helper);
    }
    orvo::FileHandle reportRead(pipeEnds[0]);
    orvo::FileHandle reportWrite(pipeEnds[1]);
    // The spawn actions record descriptor numbers only, so these copies must stay open until
    // posix_spawn has run.
    std::vector<orvo::FileHandle> copies;
    SpawnActions actions;
    // The child closes what lies above this number: with slots 3 and 4 and the report on 5,
    // closing starts at 6. Actions run in the order they are added, so this must follow the dup2
    // calls, whose sources at 10 and up it closes too.
    int highestSlot = reportSlot;
    for (const auto& [descriptor, slot] : slots) {
        copies.push_back(highCopy(descriptor));
        ::posix_spawn_file_actions_adddup2(actions.get(), copies.back().descriptor(), slot);
        highestSlot = std::max(highestSlot, slot);
    }
    copies.push_back(highCopy(reportWrite.descriptor()));
    // Our write ends must all be closed, this one here and its copy when the constructor returns;
    // otherwise read would never see the end of the pipe after the helper exits.
    reportWrite.close();
    ::posix_spawn_file_actions_adddup2(actions.get(), copies.back().descriptor(), reportSlot);
    ::posix_spawn_file_actions_addclosefrom_np(actions.get(), highestSlot + 1);
    if (!options.showDiagnostics) {
        ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    SpawnAttributes attributes;
    // A signal mask is inherited across exec, so without this the helper would start with whatever
    // signals the calling thread had blocked.
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(attributes.get(), &none);
    ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK);

    // Our process id goes third: the helper checks it against its parent's.
    std::vector<std::string> words{executable.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Counting the executable as word 0, "spss x.sav UTF-8" becomes "spss x.sav PID UTF-8". With
    // fewer than three words the minimum puts the id at the end rather than past it.
    words.insert(words.begin() + std::min<std::ptrdiff_t>(3, std::ssize(words)),
                 std::to_string(::getpid()));
    // Pointers are taken only once the words are complete, since a later insertion could move the
    // strings and leave them dangling.
    std::vector<char*> argumentPointers;
    for (std::string& word : words) {
        argumentPointers.push_back(word.data());
    }
    argumentPointers.push_back(nullptr);
    HelperEnvironment environment;
    // posix_spawn returns its error number instead of setting errno.
    if (int error = ::posix_spawn(&pid, words.front().c_str(), actions.get(), attributes.get(),
                                  argumentPointers.data(), environment.get())) {
        pid = -1;
        orvo::throwFileError(error, verb, file);
    }
    // Released last: the destructor does not run when a constructor throws, so until now
    // reportRead has to own the descriptor.
    reportDescriptor = reportRead.release();
}

HelperProcess::~HelperProcess() {
    if (reportDescriptor >= 0) {
        ::close(reportDescriptor);
    }
    // Until it is reaped, even an exited child keeps its process id, so the signal cannot reach a
    // stranger.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        int status = 0;
        reap(pid, status);
    }
}

// Signals without reaping; pid stays set so that listen or the destructor can still collect the
// child.
void HelperProcess::kill() {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
    }
}

ReaderReport HelperProcess::collectReport(const ProgressObserver& progress, std::stop_token stop,
                                          std::string_view damagedCause,
                                          const std::function<void(ReaderReport)>& firstRows) {
    ReportReader reader;
    reader.onFirstRows = firstRows;
    if (progress) {
        reader.onProgress = [&progress](double fraction) {
            progress(Progress::ofFraction(fraction));
        };
    }
    listen([&reader](std::string_view bytes) { reader.feed(bytes); }, std::move(stop),
           damagedCause);
    try {
        ReaderReport result = reader.finish();
        // A report with neither a failure nor a row count is incomplete, even though its frames
        // were well formed. A failure the helper reported is returned to the caller, not thrown
        // here.
        if (!result.failure && !result.rowCount) {
            fail(damagedCause);
        }
        return result;
    } catch (const ReportError&) {
        fail(damagedCause);
    }
}

WriterReport HelperProcess::collectWriterReport(std::stop_token stop,
                                                std::string_view damagedCause) {
    WriterReportReader reader;
    listen([&reader](std::string_view bytes) { reader.feed(bytes); }, std::move(stop),
           damagedCause);
    try {
        return reader.finish();
    } catch (const ReportError&) {
        fail(damagedCause);
    }
}

void HelperProcess::listen(const std::function<void(std::string_view)>& feed, std::stop_token stop,
                           std::string_view damagedCause) {
    auto damaged = [this, damagedCause]() -> void {
        fail(damagedCause);
    };
    // A stop request wakes the wait below at once, from whichever thread asks.
    orvo::FileHandle stopSignal(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stopSignal.isOpen()) {
        orvo::throwSystemError("Cannot hear from Lumetra\u2019s helper program",
                               orvo::FailureKind::helper);
    }
    // Runs at once if stop was already requested. Declared after stopSignal so that it is
    // destroyed first, and no callback can write to a closed descriptor.
    std::stop_callback onStop(stop, [&stopSignal] {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(stopSignal.descriptor(), &one, sizeof one);
    });

    std::array<char, 65536> chunk;
    auto lastHeard = std::chrono::steady_clock::now();
    for (;;) {
        std::array<pollfd, 2> waiting{
            {{reportDescriptor, POLLIN, 0}, {stopSignal.descriptor(), POLLIN, 0}}};
        // The 250 ms limit lets the loop look at the clock while the helper is silent: a stall
        // timeout of 1000 ms is noticed after roughly 1000 to 1250 ms.
        int ready = ::poll(waiting.data(), waiting.size(), 250);
        if (ready < 0 && errno != EINTR) {
            orvo::throwSystemError("Cannot hear from Lumetra\u2019s helper program",
                                   orvo::FailureKind::helper);
        }
        // Tested before the read, because the wake-up may have come from stopSignal with the pipe
        // still empty, and the read would then block.
        if (stop.stop_requested()) {
            throw OperationCancelled(); // the child is killed and reaped on the way out
        }
        // Covers a timeout and an interrupted poll alike; neither counts as hearing from the
        // helper, so lastHeard stays.
        if (ready <= 0) {
            if (std::chrono::steady_clock::now() - lastHeard > stallTimeout) {
                kill();
                damaged();
            }
            continue;
        }
        ssize_t count = ::read(reportDescriptor, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break; // the helper closed its end: it is done, or dead
        }
        lastHeard = std::chrono::steady_clock::now();
        try {
            feed(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
        } catch (const ReportError&) {
            damaged();
        }
    }
    int status = 0;
    reap(pid, status);
    // Cleared at once after reaping, as the system may give the number to another process, which
    // the destructor would then kill.
    pid = -1;
    // Killed or stopped from outside (we kill it only on the ways out above): no fault of the
    // file's. A parser that goes wrong dies by SIGSEGV, SIGBUS or SIGABRT, never by these.
    const auto fromOutside = [](int signal) {
        return signal == SIGKILL || signal == SIGTERM || signal == SIGINT || signal == SIGHUP ||
               signal == SIGQUIT;
    };
    if (WIFSIGNALED(status) && fromOutside(WTERMSIG(status))) {
        throw orvo::OrvoError(orvo::Failure{
            orvo::FailureKind::helper,
            {},
            orvo::aboutFile(verb, file) +
                ": Lumetra\u2019s helper program was killed (by another program, or by the "
                "system when memory ran short); try again.",
            file});
    }
    // A crash signal or a nonzero exit code counts as damage even if the report's bytes all
    // arrived.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        damaged();
    }
}

namespace {

// Adds a full stop only where closing punctuation is lacking: "row 3 is bad" gains one, "Try
// again." stays as it is.
std::string endedSentence(std::string text) {
    if (text.empty() || (!text.ends_with('.') && !text.ends_with('!') && !text.ends_with('?'))) {
        text += '.';
    }
    return text;
}

} // namespace

void HelperProcess::fail(std::string_view cause) const {
    throw orvo::OrvoError(endedSentence(orvo::aboutFile(verb, file) + ": " + std::string(cause)),
                          file);
}

void HelperProcess::fail(const HelperFailure& failure) const {
    // The helper names the file itself where its sentence says more than the cause (the row and
    // variable of a bad value); otherwise its sentence is the cause.
    std::string sentence =
        failure.namesFile ? failure.sentence
                          : endedSentence(orvo::aboutFile(verb, file) + ": " + failure.sentence);
    // The order decides which exception wins when several fields are set: damaged file, then
    // encoding, then system error, and a plain OrvoError if none applies.
    if (!failure.whatOpensDamaged.empty()) {
        throw DamagedFileError(std::move(sentence), failure.whatOpensDamaged, file);
    }
    if (failure.anotherEncodingReads) {
        throw EncodingError(std::move(sentence), file);
    }
    if (failure.isSystemError) {
        throw orvo::SystemError::withSentence(
            std::error_code(failure.errorNumber, std::generic_category()), std::move(sentence),
            file);
    }
    throw orvo::OrvoError(std::move(sentence), file);
}

} // namespace lumetra
