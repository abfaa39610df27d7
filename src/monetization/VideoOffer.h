#pragma once
// Marks a button that offers a rewarded video (double the prize, double the
// results, unlock by watching). On a platform without ad networks (the desktop)
// no video can ever show, so the offer is hidden and takes no presses: a player
// is never promised what cannot come, and no reward is left pending.
//   { "type": "VideoOffer" }, { "type": "CanvasGroup" }   beside the Button (the group is
//   what hides it; without one the button is only made not interactable)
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
