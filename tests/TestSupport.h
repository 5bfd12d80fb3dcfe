#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra::testing {

std::filesystem::path fixture(std::string_view name);
std::filesystem::path sampleFile();
std::filesystem::path cliExecutable();

// A private folder under the temporary directory, removed with everything in it.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return folder; }
    std::filesystem::path operator/(std::string_view name) const { return folder / name; }

private:
    std::filesystem::path folder;
};

// Points the temporary directory at a folder of the test's own, so that it can see what an
// export leaves behind there.
class TemporaryDirectoryOverride {
public:
    explicit TemporaryDirectoryOverride(const std::filesystem::path& folder);
    ~TemporaryDirectoryOverride();
    TemporaryDirectoryOverride(const TemporaryDirectoryOverride&) = delete;
    TemporaryDirectoryOverride& operator=(const TemporaryDirectoryOverride&) = delete;

private:
    std::optional<std::string> previous;
};

void writeFile(const std::filesystem::path& path, std::string_view bytes);
std::string readFile(const std::filesystem::path& path);
// A copy of an SPSS system file whose code page (the machine record's last number) is one no
// character set table names, so that only an encoding the user chooses reads it.
void writeWithUnknownCodePage(const std::filesystem::path& sav, const std::filesystem::path& copy);

// Open descriptors of this process, for tests that prove nothing leaks.
std::size_t openDescriptorCount();

// Runs work in a forked child process (for limits that would otherwise bind the whole test
// program) and returns the text it produced; an escaping exception becomes its what().
std::string runInChild(const std::function<std::string()>& work);

// Runs a command line through the shell; returns its exit status and what it printed.
struct CommandResult {
    int status;
    std::string standardOutput;
    std::string standardError;
};
CommandResult runCommand(const std::string& commandLine);
// A lumetra-cli command line with these (already quoted) arguments.
std::string cliCommand(const std::string& arguments);
std::string shellQuoted(std::string_view text);
// A fixture's path, quoted for the shell.
std::string quotedFixture(std::string_view name);

// Whether this process has a child that was not waited for (a reader left behind).
bool hasChildren();

} // namespace lumetra::testing
