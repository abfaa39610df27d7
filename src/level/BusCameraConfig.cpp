#include "level/BusCameraConfig.h"

namespace bl {

void BusCameraConfig::awake() { instance = this; }

void BusCameraConfig::reflect(Reflection<BusCameraConfig>& r) {
    r.field("splinesHolder", &BusCameraConfig::splinesHolder);
    r.field("sideCamera", &BusCameraConfig::sideCamera);
    r.field("gate", &BusCameraConfig::gate);
}

} // namespace bl
