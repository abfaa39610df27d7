#pragma once
// The tween pass of a world. It is made and added to the world by the first tween
// (or by install), and goes with that world, so a new world starts with none.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/scene/World.h"
#include "platform/tween/Tween.h"

namespace bl {

namespace detail {

using TweenValue = std::variant<float, Vec3, Color, Quat>;

// Kinds that some calls pick out of all the tweens of a target.
enum class TweenFamily : uint8_t { Other, Path, CrossFade };

// What a tween animates and how. Every call that touches the target returns false
// once the target is gone, and the tween then ends quietly.
class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    // Reads the start value as the tween begins.
    virtual bool begin() = 0;
    // Eased progress p: 0 at the start value, 1 at the end, beyond for overshoots.
    virtual bool apply(float p) = 0;
    // Exactly the start or the end value, so a finished tween is never a rounding off.
    virtual bool applyExact(bool atEnd) = 0;
    // Incremental loops: the next loop runs on from this one's end by the same change.
    virtual void shift() {}
    // Explicit start value; false when it is not of the tween's value type.
    virtual bool setFrom(const TweenValue&) { return false; }
};

struct TweenRecord {
    uint64_t serial = 0;
    std::unique_ptr<TweenDriver> driver;
    Handle object;    // the object animated, or owning the component animated
    Handle component; // the component animated, if it is a component
    double duration = 0;
    double delayLeft = 0;
    Ease ease = kDefaultEase;
    bool unscaled = false;
    int loops = 1; // -1 endless
    LoopType loopType = LoopType::Restart;
    std::function<void()> onComplete;
    int id = 0;
    bool hasId = false;
    TweenFamily family = TweenFamily::Other;

    double elapsed = 0; // into the current loop
    int loopsDone = 0;
    bool started = false;
    bool backwards = false; // ping-pong loop playing back
    bool ended = false;
};

} // namespace detail

class TweenSystem : public System {
public:
    // The world's tween system, made and added to the world on the first call.
    static TweenSystem& install(World& world);
    // The world's tween system, or nullptr before anything installed one.
    static TweenSystem* find(World& world);

    ~TweenSystem() override;

    void frameStep() override;
    void objectDestroyed(SceneObject& obj) override;
    void componentDestroyed(Component& c) override;

    // Takes a new tween; it starts on the next pass.
    TweenHandle add(std::unique_ptr<detail::TweenRecord> record);
    // The tween if it has not ended.
    detail::TweenRecord* record(uint64_t serial);
    // Ends every tween the predicate picks (see tween::cancel); returns how many.
    int cancelWhere(const std::function<bool(const detail::TweenRecord&)>& pick, bool complete);
    bool anyWhere(const std::function<bool(const detail::TweenRecord&)>& pick) const;
    // Tweens that have not ended.
    int count() const;

private:
    friend class World; // world.system<TweenSystem>() makes the world's one
    explicit TweenSystem(World& world);
    bool targetAlive(const detail::TweenRecord& r) const;
    void tick(detail::TweenRecord& r, double dt);
    void nextLoop(detail::TweenRecord& r);
    void complete(detail::TweenRecord& r);
    void finishNow(detail::TweenRecord& r);
    void endFor(Handle h, bool component);
    void sweep();

    World& world_;
    std::vector<std::unique_ptr<detail::TweenRecord>> running_;
    std::vector<std::unique_ptr<detail::TweenRecord>> added_; // join running_ at the next pass
    std::unordered_map<uint64_t, detail::TweenRecord*> bySerial_;
    // Game callbacks may be on the stack while this is non-zero: ended records are
    // kept until it drops, so no callback's own storage is freed under it.
    int busy_ = 0;
};

} // namespace bl
