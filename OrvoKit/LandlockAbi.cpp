/*
 * Asks the kernel which Landlock version it has; a failed call, returning -1, becomes 0.
 */
#include "OrvoKit/LandlockAbi.h"

#include <linux/landlock.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvo {

int landlockAbi() {
    const long abi =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? static_cast<int>(abi) : 0;
}

} // namespace orvo
