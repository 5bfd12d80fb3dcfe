#include "helper/Sandbox.h"

#include "OrvoKit/FileHandle.h"
#include "OrvoKit/LandlockAbi.h"
#include "OrvoKit/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <linux/landlock.h>
#include <memory>
#include <sched.h>
#include <seccomp.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace lumetra::helper {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool underSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool underSanitizer = true;
#else
constexpr bool underSanitizer = false;
#endif
#else
constexpr bool underSanitizer = false;
#endif

// Generous for any dictionary, far below what would hurt the machine.
constexpr rlim_t addressSpaceLimit = rlim_t{8} << 30;

using FilterOwner = std::unique_ptr<void, decltype(&seccomp_release)>;

// Every file-system right Landlock knew at each ABI: a ruleset handles all the rights its kernel
// knows, so that none stays unrestricted. (Debian 12's headers stop at ABI 2; the later bits are
// the kernel's documented values.)
std::uint64_t handledFileRights(int abi) {
    std::uint64_t rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1; // ABI 1: execute … make symlink
    if (abi >= 2) {
        rights |= std::uint64_t{1} << 13; // refer
    }
    if (abi >= 3) {
        rights |= std::uint64_t{1} << 14; // truncate
    }
    if (abi >= 5) {
        rights |= std::uint64_t{1} << 15; // ioctl on devices
    }
    return rights;
}

// Where the C library's character-set converters live; iconv reads its module list and loads a
// module from there the first time a file's code page needs one.
std::vector<std::string> converterFolders() {
    std::vector<std::string> folders;
    if (const char* configured = std::getenv("GCONV_PATH")) {
        std::string_view list = configured;
        for (std::size_t start = 0; start <= list.size();) {
            std::size_t end = std::min(list.find(':', start), list.size());
            if (end > start) {
                folders.emplace_back(list.substr(start, end - start));
            }
            start = end + 1;
        }
    }
    for (const char* folder :
         {"/usr/lib/x86_64-linux-gnu/gconv", "/usr/lib/aarch64-linux-gnu/gconv", "/usr/lib64/gconv",
          "/usr/lib/gconv"}) {
        folders.emplace_back(folder);
    }
    return folders;
}

// Limits what the reader may open to reading the converter modules, so that a hijacked reader
// cannot copy the user's files into the rows it reports. Descriptors it already holds (the
// file, the spool, the report pipe) are not affected. Returns the ABI used, 0 without Landlock.
int restrictFileAccess(SandboxRole role) {
    const int abi = orvo::landlockAbi();
    if (abi <= 0) {
        return 0;
    }
    landlock_ruleset_attr attributes{};
    attributes.handled_access_fs = handledFileRights(abi);
    const int ruleset =
        static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (ruleset < 0) {
        orvo::throwSystemError("Cannot restrict the helper's file access");
    }
    orvo::FileHandle rulesetHandle(ruleset);
    const std::vector<std::string> readable =
        role == SandboxRole::parser ? converterFolders() : std::vector<std::string>{};
    for (const std::string& folder : readable) {
        orvo::FileHandle handle(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!handle.isOpen()) {
            continue; // not on this system
        }
        landlock_path_beneath_attr rule{};
        rule.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
        rule.parent_fd = handle.descriptor();
        if (::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0) {
            orvo::throwSystemError("Cannot restrict the helper's file access");
        }
    }
    if (::syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) {
        orvo::throwSystemError("Cannot restrict the helper's file access");
    }
    return abi;
}

void allow(scmp_filter_ctx filter, int call) {
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) != 0) {
        throw std::runtime_error("Cannot build the helper's system-call filter.");
    }
}

} // namespace

void lockDown(SandboxRole role) {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        orvo::throwSystemError("Cannot lock the helper down");
    }
    // Sanitizers reserve terabytes of address space for their shadow memory.
    if (!underSanitizer) {
        rlimit memory{addressSpaceLimit, addressSpaceLimit};
        if (::setrlimit(RLIMIT_AS, &memory) != 0) {
            orvo::throwSystemError("Cannot lock the helper down");
        }
    }

    restrictFileAccess(role);

    // Anything not allowed below fails with EPERM rather than killing the reader, so that an
    // unforeseen harmless call in a library ends in a clean error, not a mystery.
    FilterOwner filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)), &seccomp_release);
    if (!filter) {
        throw std::runtime_error("Cannot build the helper's system-call filter.");
    }
    for (int call : {SCMP_SYS(read),
                     SCMP_SYS(pread64),
                     SCMP_SYS(readv),
                     SCMP_SYS(write),
                     SCMP_SYS(writev),
                     SCMP_SYS(pwrite64),
                     SCMP_SYS(lseek),
                     SCMP_SYS(fstat),
                     SCMP_SYS(newfstatat),
                     SCMP_SYS(statx),
                     SCMP_SYS(close),
                     SCMP_SYS(mmap),
                     SCMP_SYS(munmap),
                     SCMP_SYS(mremap),
                     SCMP_SYS(mprotect),
                     SCMP_SYS(madvise),
                     SCMP_SYS(brk),
                     SCMP_SYS(futex),
                     SCMP_SYS(set_robust_list),
                     SCMP_SYS(rseq),
                     SCMP_SYS(rt_sigprocmask),
                     SCMP_SYS(rt_sigaction),
                     SCMP_SYS(rt_sigreturn),
                     SCMP_SYS(sigaltstack),
                     SCMP_SYS(sched_yield),
                     SCMP_SYS(sched_getaffinity),
                     SCMP_SYS(getpid),
                     SCMP_SYS(gettid),
                     SCMP_SYS(getrandom),
                     SCMP_SYS(clock_gettime),
                     SCMP_SYS(clock_nanosleep),
                     SCMP_SYS(nanosleep),
                     SCMP_SYS(exit),
                     SCMP_SYS(exit_group),
                     SCMP_SYS(tgkill),
                     SCMP_SYS(getrlimit),
                     SCMP_SYS(prlimit64),
                     SCMP_SYS(fcntl),
                     SCMP_SYS(getdents64),
                     SCMP_SYS(readlink),
                     SCMP_SYS(readlinkat),
                     SCMP_SYS(prctl)}) {
        allow(filter.get(), call);
    }
    // UBSan probes whether memory is readable by writing it into a pipe of its own.
    if (underSanitizer) {
        allow(filter.get(), SCMP_SYS(pipe));
        allow(filter.get(), SCMP_SYS(pipe2));
    }
    // Threads, but no new processes: clone only with CLONE_THREAD. clone3 passes its flags in
    // memory the filter cannot read, so it reports "not implemented" and the C library falls
    // back to clone.
    if (seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                         SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)) != 0 ||
        seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) != 0) {
        throw std::runtime_error("Cannot build the helper's system-call filter.");
    }
    if (role == SandboxRole::writer) {
        if (seccomp_load(filter.get()) != 0) {
            throw std::runtime_error("Cannot load the helper's system-call filter.");
        }
        return;
    }
    // Opening for reading only: no write access, no creating, no truncating.
    const scmp_datum_t forbidden = O_ACCMODE | O_CREAT | O_TRUNC | O_APPEND | O_TMPFILE;
    if (seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(openat), 1,
                         SCMP_A2(SCMP_CMP_MASKED_EQ, forbidden, O_RDONLY)) != 0 ||
        seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(open), 1,
                         SCMP_A1(SCMP_CMP_MASKED_EQ, forbidden, O_RDONLY)) != 0) {
        throw std::runtime_error("Cannot build the helper's system-call filter.");
    }
    if (seccomp_load(filter.get()) != 0) {
        throw std::runtime_error("Cannot load the helper's system-call filter.");
    }
}

} // namespace lumetra::helper
