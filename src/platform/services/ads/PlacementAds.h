#pragma once
// Ad network 2: ads by placement. Once initialised with a game id it keeps every
// placement of its configuration (config/ads.json, networks[2].placements) loaded
// by itself: a placement that fills reports ready, one that does not reports an
// error and tries again after its load delay (at least a second), and a shown
// placement loads its next ad at once. Listeners hear ready, error, start and
// finish, in a later frame on the game thread.
//
// A finish carries Finished only for an ad played to its end; one closed before
// its end is Skipped, one that could not be played is Failed.
//
// The game id is handed over as is and never logged. An empty game id fails the
// initialisation (reported as an error) and nothing ever becomes ready.
#include <string>

namespace bl {
class Component;
}

namespace bl::ads::placement {

inline constexpr int kNetwork = 2;

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
const char* toString(ShowResult r);

class Listener {
public:
    virtual ~Listener() = default;
    virtual void onReady(const std::string& placementId) = 0;
    virtual void onError(const std::string& message) = 0;
    virtual void onStart(const std::string& placementId) = 0;
    virtual void onFinish(const std::string& placementId, ShowResult result) = 0;
};

// `listener` hears the network for as long as the component `owner` lives.
void addListener(Component& owner, Listener& listener);

void initialize(const std::string& gameId, bool testMode);
bool isInitialized();
bool testMode();

// The default placement of the configuration.
const std::string& defaultPlacement();
bool isReady();
bool isReady(const std::string& placementId);
void show();
void show(const std::string& placementId);

} // namespace bl::ads::placement
