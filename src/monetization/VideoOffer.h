#pragma once
// Marks a button that offers a rewarded video (double the prize, double the
// results, unlock by watching). On a platform without ad networks (the desktop)
// no video can ever show, so the offer is hidden and takes no presses: a player
// is never promised what cannot come, and no reward is left pending.
//   { "type": "VideoOffer" }   beside the Button
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class VideoOffer : public Component {
public:
    // Whether this platform has ad networks that can show a video.
    static bool videosExist();

    void awake() override;
    static void reflect(Reflection<VideoOffer>&) {}
};

} // namespace bl
