/*
 * Registers what reflectLoop covers; this class adds no fields.
 */
#include "menus/VerticalRotation.h"

namespace bl {

void VerticalRotation::reflect(Reflection<VerticalRotation>& r) { reflectLoop(r); }

} // namespace bl
