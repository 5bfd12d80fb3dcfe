/*
 * Draws a random UUID from libuuid and returns its upper-case text.
 */
#include "LumetraCore/export/RandomUuid.h"

#include <uuid/uuid.h>

namespace lumetra {

std::string randomUuid() {
    uuid_t uuid;
    uuid_generate_random(uuid);
    // 36 characters and the terminating null.
    char text[37];
    uuid_unparse_upper(uuid, text);
    return text;
}

} // namespace lumetra
