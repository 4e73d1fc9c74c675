#include "FXBase/Application/Guid.h"

#include <uuid/uuid.h>

namespace Orvane::FXBase {

std::string NewGuidText()
{
    uuid_t uuid;
    // The time-based form keeps successive identities ordered. Its status only says
    // whether the clock sequence was coordinated with other processes; the identity is
    // usable either way. Should it come back null, the random form stands in.
    uuid_generate_time_safe(uuid);
    if (uuid_is_null(uuid))
        uuid_generate_random(uuid);
    char text[37];
    uuid_unparse_lower(uuid, text);
    return std::string(text);
}

} // namespace Orvane::FXBase
