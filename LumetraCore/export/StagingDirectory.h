#pragma once

#include <filesystem>

namespace lumetra {

// A fresh private folder (mode 0700) in the temporary directory, where an export builds its file;
// removed with everything in it when the export ends, however it ends. Its name,
// "lumetra-work-<process id>-<UUID>", says which process owns it, so that the work of a process
// that was killed can be told from the work of one still running.
class StagingDirectory {
public:
    // Throws SystemError when the folder cannot be made.
    explicit StagingDirectory(const std::filesystem::path& temporaryFolder);
    ~StagingDirectory();
    StagingDirectory(const StagingDirectory&) = delete;
    StagingDirectory& operator=(const StagingDirectory&) = delete;

    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path folder;
};

// Removes the staging folders in temporaryFolder whose owning process has ended (killed before it
// could clean up): only real folders of this user named as StagingDirectory names them, never a
// link, a file or anything else. Returns how many it removed; failures are passed over, as the
// next start tries again.
std::size_t removeOrphanedStagingDirectories(const std::filesystem::path& temporaryFolder);

} // namespace lumetra
