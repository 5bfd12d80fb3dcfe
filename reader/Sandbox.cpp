#include "reader/Sandbox.h"

#include "OrvoKit/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <seccomp.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace lumetra::reader {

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

void allow(scmp_filter_ctx filter, int call) {
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) != 0) {
        throw std::runtime_error("Cannot build the reader's system-call filter.");
    }
}

} // namespace

void lockDown() {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        orvo::throwSystemError("Cannot lock the reader down");
    }
    // Sanitizers reserve terabytes of address space for their shadow memory.
    if (!underSanitizer) {
        rlimit memory{addressSpaceLimit, addressSpaceLimit};
        if (::setrlimit(RLIMIT_AS, &memory) != 0) {
            orvo::throwSystemError("Cannot lock the reader down");
        }
    }

    // Anything not allowed below fails with EPERM rather than killing the reader, so that an
    // unforeseen harmless call in a library ends in a clean error, not a mystery.
    FilterOwner filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)), &seccomp_release);
    if (!filter) {
        throw std::runtime_error("Cannot build the reader's system-call filter.");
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
        throw std::runtime_error("Cannot build the reader's system-call filter.");
    }
    // Opening for reading only: no write access, no creating, no truncating.
    const scmp_datum_t forbidden = O_ACCMODE | O_CREAT | O_TRUNC | O_APPEND | O_TMPFILE;
    if (seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(openat), 1,
                         SCMP_A2(SCMP_CMP_MASKED_EQ, forbidden, O_RDONLY)) != 0 ||
        seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(open), 1,
                         SCMP_A1(SCMP_CMP_MASKED_EQ, forbidden, O_RDONLY)) != 0) {
        throw std::runtime_error("Cannot build the reader's system-call filter.");
    }
    if (seccomp_load(filter.get()) != 0) {
        throw std::runtime_error("Cannot load the reader's system-call filter.");
    }
}

} // namespace lumetra::reader
