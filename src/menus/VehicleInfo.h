#pragma once
// A bus's details as one record: name, price, a star rating and four ratings.
// The garage screens read their figures from the scene's per-bus arrays; this
// record is for code that hands a bus's details around as a whole.
#include <cstdint>
#include <string>

namespace bl {

struct VehicleInfo {
    std::string name;
    int32_t price = 0;
    int32_t stars = 0;
    int32_t handling = 0;
    int32_t control = 0;
    int32_t fuel = 0;
    int32_t speed = 0;
    int32_t acceleration = 0;

    // Takes over all eight fields of `other`.
    void SetVehiclesDetails(const VehicleInfo& other);

    bool operator==(const VehicleInfo&) const = default;
};

} // namespace bl
