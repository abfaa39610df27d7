/*
 * Keeps one shared registry, built on the first get call.
 */
#include "platform/reflect/Registry.h"

namespace bl {
Registry& Registry::get() {
    static Registry r;
    return r;
}
} // namespace bl
