/*
 * Hands reflection to the inherited reflectLoop and registers nothing of its own.
 */
#include "menus/VerticalMovement.h"

namespace bl {

void VerticalMovement::reflect(Reflection<VerticalMovement>& r) { reflectLoop(r); }

} // namespace bl
