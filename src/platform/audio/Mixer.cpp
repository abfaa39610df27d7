/*
 * Mixes the playing voices into SDL's audio buffer, and makes or loads the clips they read. Game
 * calls change voices and volumes under mutex_, and render(), called by SDL on its own thread,
 * takes the same lock. clips_ and waiting_ are used without it and so belong to the game thread.
 * With openLater(), startLoading() has a worker open the device and build the clips, and update()
 * takes the result over through handoff_. Voices point straight at clip data, so a replaced clip
 * is kept in retired_.
 */
#include "platform/audio/Mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <utility>

#include "platform/audio/Synth.h"
#include "platform/log/Log.h"

namespace bl {

namespace {

constexpr int kChunk = 256; // frames mixed at a time on the stack
// The time a voice's own gain takes to go from 0 to 1: 240 frames at 48000 Hz. Without a ramp a
// sudden change of gain is heard as a click. The longer fade below, 2400 frames, is for the
// master, bus, pause and background volumes.
constexpr double kRampSeconds = 0.005;
constexpr double kFadeSeconds = 0.05;

AudioDevice* g_installed = nullptr;
unsigned g_generation = 0;

float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Unchanged up to the knee, then bent smoothly (matching slope) towards ±1.
float softClip(float x) {
    constexpr float kKnee = 0.8f;
    if (!std::isfinite(x)) return 0;
    float a = std::fabs(x);
    if (a <= kKnee) return x;
    // With the knee at 0.8, an input of 1.0 gives 0.8 + 0.2 * tanh(1), about 0.95, so loud sums of
    // voices flatten gradually. The min below keeps rounding from going past 1.
    float y = kKnee + (1 - kKnee) * std::tanh((a - kKnee) / (1 - kKnee));
    y = std::min(y, 1.0f);
    return x < 0 ? -y : y;
}

void audioCallback(void* user, Uint8* stream, int len) {
    // SDL gives the length in bytes; dividing by the size of one frame (a float for each channel)
    // gives the frames render() counts in.
    static_cast<Mixer*>(user)->render(reinterpret_cast<float*>(stream),
                                      len / int(sizeof(float) * Mixer::kChannels));
}

bool isWav(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".wav";
}

// The WAV files directly in `dir`, sorted by path (none when it is not a directory).
std::vector<std::filesystem::path> wavFilesIn(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    if (dir.empty() || !fs::is_directory(dir, ec)) return files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (isWav(it->path()) && it->is_regular_file(ec)) files.push_back(it->path());
    // Directory order is not defined. Sorting makes the load order repeatable, which matters when
    // two files share a stem: the later one replaces the earlier.
    std::sort(files.begin(), files.end());
    return files;
}

// The entry of `items` (voices or waiting loops) with this id; 0 is no voice.
template <class Items>
auto findById(Items& items, int id) -> decltype(&*std::begin(items)) {
    // Free slots and voices that are fading out both carry id 0, so a search for 0 would otherwise
    // find one of them.
    if (id != 0)
        for (auto& x : items)
            if (x.id == id) return &x;
    return nullptr;
}

int busIndex(AudioBus bus) { return bus == AudioBus::Music ? 1 : 0; }

} // namespace

// ---------------------------------------------------------------- glides

void Mixer::Glide::set(float t, int frames) {
    target = t;
    // Spreads the distance still to go over the given frames: from 1 to 0.25 in 2400 frames is
    // 0.0003125 a frame. A new target in mid-glide starts from the current value, so there is no
    // jump.
    step = std::fabs(t - value) / float(std::max(1, frames));
    // A difference small enough to round to a zero step would leave next() short of the target for
    // good, so it is taken at once.
    if (step == 0) value = t;
}

float Mixer::Glide::next() {
    if (value != target) {
        if (value < target) value = std::min(target, value + step);
        else value = std::max(target, value - step);
    }
    return value;
}

// ---------------------------------------------------------------- set-up

Mixer::Mixer(int sampleRate)
    : rate_(std::clamp(sampleRate, 8000, 192000)),
      rampFrames_(std::max(1, int(std::lround(rate_ * kRampSeconds)))),
      fadeFrames_(std::max(1, int(std::lround(rate_ * kFadeSeconds)))) {}

Mixer::~Mixer() {
    if (g_installed == this) installAudioDevice(nullptr);
    // The worker looks at cancel_ between clips, so the join waits for the clip in hand at most,
    // not for the whole list. After the join nothing else touches handoff_, and it can be read
    // without its lock.
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    if (handoff_.device) SDL_CloseAudioDevice(handoff_.device); // opened, never taken over
    if (device_) SDL_CloseAudioDevice(device_);                 // waits for a callback in progress
    if (subsystemUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// render() steps through clip samples at the output rate and does not resample for it, so the rate
// has to be settled before addSynthClips() or loadWav() makes clips for it.
void Mixer::setRate(int rate) {
    std::lock_guard lock(mutex_);
    rate_ = std::clamp(rate, 8000, 192000);
    rampFrames_ = std::max(1, int(std::lround(rate_ * kRampSeconds)));
    fadeFrames_ = std::max(1, int(std::lround(rate_ * kFadeSeconds)));
}

std::unique_ptr<Mixer> Mixer::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Mixer> m(new Mixer(48000));
    SDL_AudioSpec want{}, got{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 512;
    want.callback = audioCallback;
    want.userdata = m.get();
    // Format and channels stay as asked (SDL converts if the hardware differs).
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (dev == 0) {
        error = std::string("cannot open the audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The device opens paused, so the callback has not run yet.
    m->device_ = dev;
    // Set only after the device has opened: the failure path above quits the subsystem itself, and
    // the destructor would otherwise quit it a second time.
    m->subsystemUp_ = true;
    // The device may have been opened at another rate than the 48000 asked for, so the ramps, and
    // the clips added later, have to follow the rate it gave.
    m->setRate(got.freq);
    const char* driver = SDL_GetCurrentAudioDriver();
    BL_INFO("audio: ", driver ? driver : "?", " driver, ", m->rate_, " Hz stereo, ", got.samples,
            " frames a buffer");
    SDL_PauseAudioDevice(dev, 0);
    return m;
}

// ---------------------------------------------------------------- opening later

std::unique_ptr<Mixer> Mixer::openLater(std::string clipsDir) {
    // The mixer can be used at once: until the clips are there, play() keeps loops in waiting_ and
    // returns 0 for sounds that do not loop.
    std::unique_ptr<Mixer> m(new Mixer(48000));
    m->clipsDir_ = std::move(clipsDir);
    m->loadState_ = LoadState::NotStarted;
    return m;
}

void Mixer::startLoading() {
    if (loadState_ != LoadState::NotStarted) return;
    // SDL's set-up of a subsystem is for one thread at a time: done here, on the
    // game thread; only the device and the clips are the worker's.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        loadError_ = std::string("no audio: ") + SDL_GetError();
        loadState_ = LoadState::Failed;
        // These loops can no longer start. Dropping them makes isPlaying() false for their ids.
        waiting_.clear();
        return;
    }
    subsystemUp_ = true;
    loadState_ = LoadState::Loading;
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: the clips are made here, between two frames
    // (the first frame is already on the screen), and taken over at the next update.
    loadOnWorker();
#else
    worker_ = std::thread([this] { loadOnWorker(); });
#endif
}

void Mixer::loadOnWorker() {
    // Everything is gathered in a local value, so the long work needs no lock; handoffMutex_ is
    // held just for the move at the end.
    Loaded got;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 512;
    want.callback = audioCallback;
    want.userdata = this;
    // It opens paused: the callback runs only once update() has taken the clips over.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (dev == 0) {
        got.error = std::string("cannot open the audio device: ") + SDL_GetError();
    } else {
        got.device = dev;
        got.rate = std::clamp(have.freq, 8000, 192000);
        got.bufferFrames = have.samples;
        const char* driver = SDL_GetCurrentAudioDriver();
        got.driver = driver ? driver : "?";
        for (const std::string& name : Synth::names()) {
            if (cancel_) break;
            if (auto clip = makeClip(Synth::make(name, got.rate), 1)) got.clips.emplace_back(name, std::move(clip));
        }
        // The files come after the made sounds, and adoptLoaded() keeps the last clip of a name,
        // so a file called horn.wav replaces the made "horn".
        for (const std::filesystem::path& p : wavFilesIn(clipsDir_)) {
            if (cancel_) break;
            std::vector<float> samples;
            int channels = 1;
            std::string error;
            std::shared_ptr<const Clip> clip;
            if (decodeWav(p.string(), got.rate, samples, channels, error)) clip = makeClip(std::move(samples), channels);
            if (clip) got.clips.emplace_back(p.stem().string(), std::move(clip));
            else BL_WARN("audio: cannot load ", p.string(), ": ", error.empty() ? "bad samples" : error);
        }
    }
    // Set after a failure too, since update() waits for this flag and reads the error from the
    // same value.
    got.done = true;
    std::lock_guard lock(handoffMutex_);
    handoff_ = std::move(got);
}

Mixer::LoadState Mixer::update() {
    if (loadState_ != LoadState::Loading) return loadState_;
    Loaded got;
    {
        std::lock_guard lock(handoffMutex_);
        if (!handoff_.done) return loadState_;
        got = std::move(handoff_);
        // The device id is a plain number that a move leaves behind. Clearing it keeps the
        // destructor from closing a device that now belongs to device_.
        handoff_ = Loaded{};
    }
    if (worker_.joinable()) worker_.join();
    adoptLoaded(got);
    return loadState_;
}

void Mixer::adoptLoaded(Loaded& got) {
    // Emptied before any loop starts: setVoiceBus() looks in waiting_ first, and would change the
    // old entry instead of the new voice if it were still there.
    std::vector<Waiting> waiting = std::exchange(waiting_, {});
    if (!got.error.empty()) {
        // The subsystem is quit when the mixer goes, not now: quitting it waits on
        // SDL's device-watching thread, for a tenth of a second or more.
        loadError_ = got.error;
        loadState_ = LoadState::Failed;
        return;
    }
    setRate(got.rate);
    for (auto& [name, clip] : got.clips) {
        auto& slot = clips_[name];
        if (slot) retired_.push_back(std::move(slot));
        slot = std::move(clip);
    }
    // Each loop starts under the id play() already gave out, with the volume, pitch and bus set
    // while it waited. One whose clip does not exist is dropped, and its id then reads as not
    // playing.
    for (const Waiting& w : waiting)
        if (auto it = clips_.find(w.clip); it != clips_.end() && it->second->frames > 0)
            if (startVoice(it->second.get(), w.id, w.volume, w.pitch, true) != 0 && w.bus != 0)
                setVoiceBus(w.id, AudioBus::Music);
    device_ = got.device;
    loadState_ = LoadState::Ready;
    BL_INFO("audio: ", got.driver, " driver, ", rate_, " Hz stereo, ", got.bufferFrames, " frames a buffer, ",
            got.clips.size(), " sounds made and loaded");
    // Comes last, because callbacks begin here and the rate, clips and voices must be in place by
    // then.
    SDL_PauseAudioDevice(device_, 0);
}

// ---------------------------------------------------------------- clips

std::shared_ptr<const Mixer::Clip> Mixer::makeClip(std::vector<float> samples, int channels) {
    // Rejects samples that end in the middle of a frame, such as 7 values for stereo, because
    // sampleAt() indexes whole frames.
    if ((channels != 1 && channels != 2) || samples.size() % size_t(channels) != 0) return nullptr;
    if (samples.size() / size_t(channels) > size_t(INT_MAX)) return nullptr;
    auto clip = std::make_shared<Clip>();
    clip->frames = int(samples.size() / size_t(channels));
    clip->channels = channels;
    clip->samples.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const float v = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        // Clamped before the cast to 16 bits, so a sample beyond full scale flattens instead of
        // wrapping round to the opposite sign.
        clip->samples[i] = int16_t(std::clamp(std::lround(v * Clip::kScale), -32768L, 32767L));
    }
    return clip;
}

bool Mixer::addClip(const std::string& name, std::vector<float> samples, int channels) {
    if (name.empty()) return false;
    std::shared_ptr<const Clip> clip = makeClip(std::move(samples), channels);
    if (!clip) return false;
    auto& slot = clips_[name];
    if (slot) retired_.push_back(std::move(slot)); // a voice may still be reading it
    slot = std::move(clip);
    return true;
}

void Mixer::addSynthClips() {
    for (const std::string& name : Synth::names()) addClip(name, Synth::make(name, rate_), 1);
}

bool Mixer::loadWav(const std::string& name, const std::string& path, std::string& error) {
    std::vector<float> out;
    int channels = 1;
    if (!decodeWav(path, rate_, out, channels, error)) return false;
    return addClip(name, std::move(out), channels);
}

// Works on its arguments alone and touches no mixer state, so the worker can run it while the game
// thread uses the mixer.
bool Mixer::decodeWav(const std::string& path, int rate, std::vector<float>& out, int& channels,
                      std::string& error) {
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &len)) {
        error = SDL_GetError();
        return false;
    }
    // The whole file in one conversion (an SDL_AudioStream in this SDL drops the
    // last few hundred frames when it resamples).
    channels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    int needed = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, Uint8(channels), rate);
    if (needed < 0) {
        error = SDL_GetError();
        SDL_FreeWAV(data);
        return false;
    }
    out.clear();
    if (needed == 0) { // already float at this rate
        out.resize(len / sizeof(float));
        if (!out.empty()) std::memcpy(out.data(), data, out.size() * sizeof(float));
        SDL_FreeWAV(data);
    } else {
        // SDL converts in place and may need len_mult times the input size on the way, so the
        // buffer is made that large first. The extra float makes up for the division rounding
        // down.
        size_t room = size_t(len) * size_t(std::max(1, cvt.len_mult));
        out.resize(room / sizeof(float) + 1);
        std::memcpy(out.data(), data, len);
        SDL_FreeWAV(data);
        cvt.buf = reinterpret_cast<Uint8*>(out.data());
        cvt.len = int(len);
        if (SDL_ConvertAudio(&cvt) != 0) {
            error = SDL_GetError();
            return false;
        }
        // len_cvt is the length actually produced, often less than the room set aside; the rest of
        // the buffer is not sound.
        out.resize(size_t(cvt.len_cvt) / sizeof(float));
    }
    // Drops a half frame at the end, which makeClip() would refuse: 7 stereo values become 6.
    out.resize(out.size() - out.size() % size_t(channels));
    if (out.empty()) {
        error = "no samples";
        return false;
    }
    return true;
}

int Mixer::loadClips(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return 0;
    int loaded = 0;
    for (const fs::path& p : wavFilesIn(dir)) {
        std::string error;
        // The clip is named after the file without its extension, so door.wav becomes "door". A
        // file that fails is logged and the others are still loaded.
        if (loadWav(p.stem().string(), p.string(), error)) ++loaded;
        else BL_WARN("audio: cannot load ", p.string(), ": ", error);
    }
    BL_INFO("audio: ", loaded, " sounds loaded from ", dir);
    return loaded;
}

bool Mixer::hasClip(const std::string& name) const { return clips_.count(name) != 0; }

// Counts the clips that can be played by name; replaced ones held in retired_ still take memory
// but are not included.
size_t Mixer::clipBytes() const {
    size_t n = 0;
    for (const auto& [name, clip] : clips_) n += clip->samples.size() * sizeof(clip->samples[0]);
    return n;
}

int Mixer::clipFrames(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? 0 : it->second->frames;
}

int Mixer::clipChannels(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? 0 : it->second->channels;
}

// ---------------------------------------------------------------- voices

Mixer::Voice* Mixer::findLocked(int id) { return findById(voices_, id); }
const Mixer::Voice* Mixer::findLocked(int id) const { return findById(voices_, id); }
Mixer::Waiting* Mixer::findWaiting(int id) { return findById(waiting_, id); }
const Mixer::Waiting* Mixer::findWaiting(int id) const { return findById(waiting_, id); }

int Mixer::takeId() {
    int id = nextId_;
    // Starts again at 1 after INT_MAX, since 0 means no voice and counting on would overflow.
    nextId_ = nextId_ == INT_MAX ? 1 : nextId_ + 1;
    return id;
}

int Mixer::play(const AudioClip& clip, float volume, bool loop) {
    auto it = clips_.find(clip.name);
    const bool loading = loadState_ == LoadState::NotStarted || loadState_ == LoadState::Loading;
    // A clip without frames counts as missing. As a loop it would make sampleAt() divide by zero.
    if (it == clips_.end() || it->second->frames == 0) {
        // A loop asked for before the clips are made starts once they are.
        if (!loop || !loading || clip.name.empty() || waiting_.size() >= size_t(kMaxVoices)) return 0;
        int id = takeId();
        waiting_.push_back({id, clip.name, clampVolume(volume), 1});
        return id;
    }
    return startVoice(it->second.get(), takeId(), clampVolume(volume), 1.0f, loop);
}

// Takes a free slot first, then one that is fading out, whose fade is cut short. A voice that
// still has its id is not displaced, so with all slots held the result is 0. Gain and target both
// start at vol, so the sound begins at once without a ramp.
int Mixer::startVoice(const Clip* data, int id, float vol, float pitch, bool loop) {
    std::lock_guard lock(mutex_);
    Voice* slot = nullptr;
    for (Voice& v : voices_)
        if (!v.clip) {
            slot = &v;
            break;
        }
    if (!slot) // take one that is only fading out
        for (Voice& v : voices_)
            if (v.id == 0) {
                slot = &v;
                break;
            }
    if (!slot) return 0;
    *slot = Voice{data, id, 0.0, pitch, vol, vol, loop};
    return id;
}

void Mixer::stop(int voice) {
    if (findWaiting(voice)) {
        std::erase_if(waiting_, [voice](const Waiting& w) { return w.id == voice; });
        return;
    }
    std::lock_guard lock(mutex_);
    if (Voice* v = findLocked(voice)) {
        // Without its id the voice can no longer be found, so isPlaying() is false from here on,
        // while render() fades it out and then frees the slot.
        v->id = 0;
        v->target = 0;
        // A silent voice has nothing to fade, so its slot is freed now, even during a pause, when
        // render() does not run the voices.
        if (v->gain == 0) *v = Voice{};
    }
}

void Mixer::stopAll() {
    waiting_.clear();
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        v.id = 0;
        v.target = 0;
        if (v.gain == 0) v = Voice{};
    }
}

void Mixer::setVoiceVolume(int voice, float volume) {
    if (Waiting* w = findWaiting(voice)) {
        w->volume = clampVolume(volume);
        return;
    }
    std::lock_guard lock(mutex_);
    // Only the target changes; render() moves the gain there frame by frame. At 48000 Hz, going
    // from 0.9 to 0.35 takes 132 frames.
    if (Voice* v = findLocked(voice)) v->target = clampVolume(volume);
}

void Mixer::setVoicePitch(int voice, float ratio) {
    // A pitch that is not finite would spoil the voice's position for good, as render() adds the
    // pitch to it every frame.
    float r = std::isfinite(ratio) ? std::clamp(ratio, kMinPitch, kMaxPitch) : 1.0f;
    if (Waiting* w = findWaiting(voice)) {
        w->pitch = r;
        return;
    }
    std::lock_guard lock(mutex_);
    if (Voice* v = findLocked(voice)) v->pitch = r;
}

bool Mixer::isPlaying(int voice) const {
    // A waiting loop counts as playing, so an owner that checks every frame, as EngineSound does,
    // does not ask for it again.
    if (findWaiting(voice)) return true;
    std::lock_guard lock(mutex_);
    return findLocked(voice) != nullptr;
}

float Mixer::voicePitch(int voice) const {
    if (const Waiting* w = findWaiting(voice)) return w->pitch;
    std::lock_guard lock(mutex_);
    const Voice* v = findLocked(voice);
    return v ? v->pitch : 0.0f;
}

int Mixer::playingVoices() const {
    std::lock_guard lock(mutex_);
    return int(waiting_.size()) +
           int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0; }));
}

void Mixer::setVoiceBus(int voice, AudioBus bus) {
    const int index = busIndex(bus);
    if (Waiting* w = findWaiting(voice)) {
        w->bus = index;
        return;
    }
    std::lock_guard lock(mutex_);
    if (Voice* v = findLocked(voice)) v->bus = index;
}

void Mixer::setBusVolume(AudioBus bus, float v) {
    std::lock_guard lock(mutex_);
    const int index = busIndex(bus);
    Glide& g = buses_[index];
    g.set(clampVolume(v), fadeFrames_);
    // Nothing sounding on the bus: nothing to fade, so the next sound starts at the
    // new volume rather than gliding down from the old one.
    if (std::none_of(voices_.begin(), voices_.end(), [&](const Voice& x) { return x.clip && x.bus == index; }))
        g.value = g.target;
}

float Mixer::busVolume(AudioBus bus) const {
    std::lock_guard lock(mutex_);
    // Gives the volume asked for, not the one reached so far in a fade.
    return buses_[busIndex(bus)].target;
}

void Mixer::setMasterVolume(float v) {
    std::lock_guard lock(mutex_);
    masterVolume_ = clampVolume(v);
    master_.set(masterVolume_, fadeFrames_);
}

float Mixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return masterVolume_;
}

void Mixer::pauseAll(bool paused) {
    std::lock_guard lock(mutex_);
    // Kept beside the glide because render() has to tell a pause that has faded out from a resume
    // that is about to fade in; both have a glide at 0.
    paused_ = paused;
    pause_.set(paused ? 0.0f : 1.0f, fadeFrames_);
}

void Mixer::setBackgroundMuted(bool muted) {
    std::lock_guard lock(mutex_);
    backgroundMuted_ = muted;
    // Unlike a pause this changes the gain only: the voices move on unheard, and a sound that does
    // not loop can end meanwhile.
    background_.set(muted ? 0.0f : 1.0f, fadeFrames_);
}

bool Mixer::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

bool Mixer::backgroundMuted() const {
    std::lock_guard lock(mutex_);
    return backgroundMuted_;
}

// ---------------------------------------------------------------- mixing

float Mixer::sampleAt(const Clip& c, int ch, long frame, bool loop) {
    // The neighbour read for interpolation can lie one past the end. In a clip of 100 frames,
    // frame 100 is silence for a single sound and frame 0 for a loop, which joins the loop's end
    // to its start.
    if (frame >= c.frames) {
        if (!loop) return 0;
        frame %= c.frames;
    }
    return float(c.samples[size_t(frame) * size_t(c.channels) + size_t(ch)]) * (1.0f / Clip::kScale);
}

void Mixer::render(float* out, int frames) {
    if (!out || frames <= 0) return;
    std::lock_guard lock(mutex_);
    const float gainStep = 1.0f / float(rampFrames_);
    float mix[kChunk * kChannels];
    float bus[kChunk];
    float group[2][kChunk];

    for (int done = 0; done < frames; done += kChunk) {
        const int n = std::min(kChunk, frames - done);
        // The bus gain of each frame, and how many frames the voices run for: once a
        // pause has faded all the way out, they stand still.
        int running = n;
        // The shared glides move once for each output frame, before the voices are mixed. Stepped
        // inside the voice loop they would run faster the more voices there are.
        for (int i = 0; i < n; ++i) {
            float p = pause_.next();
            bus[i] = master_.next() * background_.next() * p;
            // Marks the first frame at which the pause is fully silent. If that is frame 100 of
            // 256, the voices run for frames 0 to 99 and keep their positions, so they go on from
            // there after the pause.
            if (paused_ && p == 0 && running == n) running = i;
            group[0][i] = buses_[0].next();
            group[1][i] = buses_[1].next();
        }
        std::fill(mix, mix + n * kChannels, 0.0f);

        for (Voice& v : voices_) {
            if (!v.clip) continue;
            const Clip& c = *v.clip;
            const bool stereo = c.channels == 2;
            const float* groupGain = group[v.bus == 1 ? 1 : 0];
            for (int i = 0; i < running; ++i) {
                if (v.gain != v.target)
                    v.gain = v.gain < v.target ? std::min(v.target, v.gain + gainStep)
                                               : std::max(v.target, v.gain - gainStep);
                long f = long(v.pos);
                float frac = float(v.pos - double(f));
                float l = sampleAt(c, 0, f, v.loop);
                // Positions fall between samples whenever the pitch is not 1, so neighbours are
                // blended: position 10.25 takes three quarters of frame 10 and one quarter of
                // frame 11.
                l += (sampleAt(c, 0, f + 1, v.loop) - l) * frac;
                float r = l;
                if (stereo) {
                    r = sampleAt(c, 1, f, v.loop);
                    r += (sampleAt(c, 1, f + 1, v.loop) - r) * frac;
                }
                mix[i * kChannels] += l * v.gain * groupGain[i];
                mix[i * kChannels + 1] += r * v.gain * groupGain[i];
                v.pos += v.pitch;
                if (v.pos >= c.frames) {
                    if (!v.loop) {
                        // Clearing the voice frees its slot and its id. The loop must end here, as
                        // there is no clip left to play.
                        v = Voice{};
                        break;
                    }
                    // Keeps the overshoot, so the loop stays in time: in 100 frames, 99.5 plus a
                    // pitch of 1.5 is 101, which becomes 1 rather than 0.
                    v.pos = std::fmod(v.pos, double(c.frames));
                }
                if (v.id == 0 && v.gain == 0) { // stopped and faded out
                    v = Voice{};
                    break;
                }
            }
        }

        float* dst = out + size_t(done) * kChannels;
        for (int i = 0; i < n; ++i) {
            // Clipping comes after the voices are summed and the shared gains applied, since it is
            // the sum that can go beyond full scale.
            dst[i * kChannels] = softClip(mix[i * kChannels] * bus[i]);
            dst[i * kChannels + 1] = softClip(mix[i * kChannels + 1] * bus[i]);
        }
    }
}

// ---------------------------------------------------------------- installing

void installAudioDevice(AudioDevice* device) {
    g_installed = device;
    // Counts every install, even of the same pointer: a new device can be given the address of a
    // deleted one, so comparing pointers would not show the change.
    ++g_generation;
    Audio::installDevice(device);
}

AudioDevice* installedAudioDevice() { return g_installed; }

unsigned audioDeviceGeneration() { return g_generation; }

} // namespace bl
