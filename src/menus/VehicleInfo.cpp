/*
 * Copies the record field by field, so a field added to the struct has to be added here too.
 */
#include "menus/VehicleInfo.h"

namespace bl {

void VehicleInfo::SetVehiclesDetails(const VehicleInfo& other) {
    name = other.name;
    price = other.price;
    stars = other.stars;
    handling = other.handling;
    control = other.control;
    fuel = other.fuel;
    speed = other.speed;
    acceleration = other.acceleration;
}

} // namespace bl
