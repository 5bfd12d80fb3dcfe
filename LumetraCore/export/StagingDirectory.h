#pragma once

#include <filesystem>

namespace lumetra {

// A fresh private folder (mode 0700) named by a random UUID in the temporary directory, where an
// export builds its file; removed with everything in it when the export ends, however it ends.
class StagingDirectory {
public:
    // Throws SystemError when the folder cannot be made.
    StagingDirectory();
    ~StagingDirectory();
    StagingDirectory(const StagingDirectory&) = delete;
    StagingDirectory& operator=(const StagingDirectory&) = delete;

    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path folder;
};

} // namespace lumetra
