/*
 * Formats a position for messages: section 2, row 5 gives "[2, 5]".
 */
#include "IndexPath.h"

namespace platform {

std::string IndexPath::toString() const {
    return "[" + std::to_string(section) + ", " + std::to_string(row) + "]";
}

} // namespace platform
