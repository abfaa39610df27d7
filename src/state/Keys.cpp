/*
 * Builds ownership keys from the chosen-bus key: 3 gives "Vehicle3".
 */
#include "state/Keys.h"

namespace bl::keys {
std::string vehicleOwned(int n) { return std::string(Vehicle) + std::to_string(n); }
} // namespace bl::keys
