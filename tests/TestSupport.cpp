/*
 * Gives tests their files, environment and processes. The scratch folder and the TMPDIR override
 * undo themselves on destruction, so both last only as long as their scope. Command lines are
 * built as text for a shell: paths pass through the quoting function, and the runner adds its own
 * redirections before collecting output, errors and status. Other helpers patch a data file's
 * bytes, run work in a forked child, and count descriptors or look for children to expose leaks.
 */
#include "TestSupport.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace lumetra::testing {

TemporaryDirectoryOverride::TemporaryDirectoryOverride(const std::filesystem::path& folder) {
    if (const char* old = std::getenv("TMPDIR")) {
        previous = old;
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
}

// An unset TMPDIR is unset again rather than left empty. Nested overrides must end in reverse
// order for the first value to return.
TemporaryDirectoryOverride::~TemporaryDirectoryOverride() {
    if (previous) {
        ::setenv("TMPDIR", previous->c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

std::filesystem::path fixture(std::string_view name) {
    return std::filesystem::path(LUMETRA_FIXTURE_DIR) / name;
}

std::filesystem::path sampleFile() {
    return LUMETRA_SAMPLE_FILE;
}

std::filesystem::path cliExecutable() {
    return LUMETRA_CLI_PATH;
}

ScratchDirectory::ScratchDirectory() {
    // The temporary path follows TMPDIR, so an active override also moves new scratch folders.
    // mkdtemp writes the chosen name over the X's, hence the mutable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "lumetra-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("Cannot create a scratch directory.");
    }
    folder = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // A test may have taken away the folder's permissions, and without them its entries could not
    // be listed and removed. Errors go to a code because a destructor must not throw.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder, ignored);
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("Cannot write " + path.string());
    }
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void writeWithUnknownCodePage(const std::filesystem::path& sav, const std::filesystem::path& copy) {
    std::string bytes = readFile(sav);
    // Record 7, subtype 3: eight 4-byte numbers after its header, the code page last.
    const std::int32_t header[] = {7, 3, 4, 8};
    // The header is matched in this machine's byte order, so a file written in the other order
    // ends in the exception.
    const auto at = bytes.find(std::string_view(reinterpret_cast<const char*>(header), 16));
    if (at == std::string::npos) {
        throw std::runtime_error("no machine record in " + sav.string());
    }
    const std::int32_t unknown = 12345;
    // Skips the 16 header bytes and seven numbers of 4 bytes (28), so bytes 44 to 47 of the record
    // change. The length stays the same and nothing after it moves.
    bytes.replace(at + 16 + 28, 4, reinterpret_cast<const char*>(&unknown), 4);
    writeFile(copy, bytes);
}

// The listing's own open descriptor is counted too, so compare two counts rather than expecting an
// absolute number.
std::size_t openDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// An exception's message comes back just as a result would, so callers tell them apart by the
// text. The child leaves by _exit, which skips exit handlers and does not flush stdio buffers
// copied from the parent.
std::string runInChild(const std::function<std::string()>& work) {
    int channel[2];
    if (::pipe(channel) != 0) {
        throw std::runtime_error("Cannot create a pipe.");
    }
    pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string text;
        try {
            text = work();
        } catch (const std::exception& error) {
            text = error.what();
        }
        [[maybe_unused]] auto written = ::write(channel[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[4096];
    ssize_t count;
    // Ends only when every write end is closed, which is why the parent closes its own first.
    // Reading comes before waitpid, since a child with more text than the pipe holds would block.
    while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

std::string cliCommand(const std::string& arguments) {
    return shellQuoted(cliExecutable().string()) + " " + arguments;
}

std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

CommandResult runCommand(const std::string& commandLine) {
    ScratchDirectory scratch;
    auto errorFile = scratch / "stderr";
    // With errors going to a file, only one pipe needs draining, and neither stream can stall the
    // other.
    std::string full = commandLine + " 2>" + shellQuoted(errorFile.string()) + " </dev/null";
    FILE* pipe = ::popen(full.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("Cannot run " + commandLine);
    }
    std::string output;
    std::array<char, 65536> buffer;
    std::size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), count);
    }
    int status = ::pclose(pipe);
    // A death by signal becomes 128 plus its number, as shells report it: signal 11 gives 139.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output,
            readFile(errorFile)};
}

std::string quotedFixture(std::string_view name) {
    return shellQuoted(fixture(name).string());
}

bool hasChildren() {
    // WNOHANG returns at once, with 0 while children still run. A child that has already exited
    // counts as well, and is reaped by this call.
    return !(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD);
}

} // namespace lumetra::testing
