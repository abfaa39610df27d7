/*
 * Registers this class's fields by handing them to the shared `reflectLoop`.
 */
#include "menus/HorizontalMovement.h"

namespace bl {

void HorizontalMovement::reflect(Reflection<HorizontalMovement>& r) { reflectLoop(r); }

} // namespace bl
