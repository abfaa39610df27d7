#pragma once
// The game's mixer: clips in memory, up to kMaxVoices voices mixed in software on
// the audio device's callback thread (SDL2 underneath, kept out of this header).
//
// Threads: everything public is for the game thread, except render(), which the
// device's callback runs. The two share the voice table under one small lock that
// either side holds only for a few field writes (game) or one buffer's mix
// (callback); the callback never allocates and never logs. Clips are added on the
// game thread only; a clip that is replaced stays in memory until the mixer goes,
// so a voice still playing it is never left pointing at freed samples.
//
// Sound: clips are mono or stereo at the mixer's rate (WAVs are converted on load),
// given as float and kept as 16-bit samples (half the memory; what is heard differs
// by the rounding to 16 bits, under 1/65536 of full scale). A voice plays one clip with a volume, a pitch (playback-speed ratio,
// linear interpolation) and loop on or off. Volume changes and stops glide over
// rampFrames() so they do not click; the master volume, the background mute and
// the pause and the volumes of the effects and music buses fade over fadeFrames(). The mixed signal is soft-clipped: quiet sound
// passes unchanged, loud sound bends smoothly towards ±1 and never past it.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/Audio.h"

namespace bl {

// An audio device that can also change a voice's playback speed (the engine note).
// Components that want pitch dynamic_cast the installed device to this and fall
// back to plain playback when it is something else.
class PitchedAudioDevice : public AudioDevice {
public:
    // ratio 1 is the clip's own speed; 2 plays it an octave up in half the time.
    virtual void setVoicePitch(int voice, float ratio) = 0;
};

class Mixer final : public PitchedAudioDevice {
public:
    static constexpr int kChannels = 2; // render() writes interleaved stereo
    static constexpr int kMaxVoices = 64;
    static constexpr float kMinPitch = 0.05f, kMaxPitch = 8.0f;

    // A mixer without a device: whoever owns it calls render() (tests, offline
    // rendering). open() is the one the windowed game uses.
    explicit Mixer(int sampleRate = 48000);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Opens the default output device (48 kHz stereo float, or the rate the device
    // insists on) with its callback mixing this mixer, and starts it. nullptr with
    // `error` set when there is no audio (no driver, no device).
    static std::unique_ptr<Mixer> open(std::string& error);

    // ------------------------------------------------------------ opening later
    // The windowed game's mixer: returned at once, silent, nothing opened. Once the
    // first frame is on the screen, startLoading() opens the default output device
    // and makes the clips (every Synth sound, then the WAVs of `clipsDir`, which
    // replace made ones of the same name) on a worker thread, so neither is on the
    // way to the first frame. update(), on the game thread once a frame, takes the
    // device and the clips over when the worker is done and starts the device; the
    // callback never waits on the worker. Until then a looping sound that is
    // started (the music, the engine) waits silently and begins once its clip is
    // there; a one-shot is not played (0). When there is no audio, update() says
    // Failed and loadError() why; the caller then plays without sound, and keeps
    // the mixer to the end (letting go of SDL's audio waits on its device watcher).
    static std::unique_ptr<Mixer> openLater(std::string clipsDir);
    enum class LoadState { NotStarted, Loading, Ready, Failed };
    void startLoading();
    LoadState update();
    LoadState loadState() const { return loadState_; }
    const std::string& loadError() const { return loadError_; }

    int sampleRate() const { return rate_; }
    bool hasDevice() const { return device_ != 0; }
    int rampFrames() const { return rampFrames_; }
    int fadeFrames() const { return fadeFrames_; }

    // ------------------------------------------------------------ clips
    // Interleaved float samples at sampleRate(), 1 or 2 channels. Replaces a clip
    // of the same name. False (nothing added) for an empty name, a channel count
    // other than 1 or 2, or samples that do not fill whole frames.
    bool addClip(const std::string& name, std::vector<float> samples, int channels);
    // Every sound Synth makes, at this mixer's rate.
    void addSynthClips();
    // One WAV file, converted to this mixer's rate as float; its channels are kept
    // (mono or stereo; more are mixed down to stereo).
    bool loadWav(const std::string& name, const std::string& path, std::string& error);
    // Every *.wav in `dir`, each under its file name without the extension
    // ("data/audio/horn.wav" is "horn" and replaces the made one). A missing folder
    // loads nothing. Returns how many were loaded; files that fail are logged.
    int loadClips(const std::string& dir);
    bool hasClip(const std::string& name) const;
    int clipFrames(const std::string& name) const; // 0 when unknown
    int clipChannels(const std::string& name) const;
    // Bytes of samples the clips in use hold (replaced ones that are kept excluded).
    size_t clipBytes() const;

    // ------------------------------------------------------------ AudioDevice
    // Starts a voice on the named clip; 0 when the clip is unknown or every voice is
    // busy. volume is clamped to 0..1.
    int play(const AudioClip& clip, float volume, bool loop) override;
    // The voice fades out over rampFrames(); it reports not playing at once.
    void stop(int voice) override;
    void setVoiceVolume(int voice, float volume) override;
    bool isPlaying(int voice) const override;
    void setMasterVolume(float v) override;
    void setVoicePitch(int voice, float ratio) override;
    // Each voice plays on a bus (effects unless moved); a bus's volume glides over
    // fadeFrames() like the master volume.
    void setVoiceBus(int voice, AudioBus bus) override;
    void setBusVolume(AudioBus bus, float v) override;
    float busVolume(AudioBus bus) const;

    void stopAll();
    int playingVoices() const;
    float voicePitch(int voice) const; // 0 when it is not playing
    float masterVolume() const;

    // Freezes every voice where it is (after a fade) until resumed; new voices wait too.
    void pauseAll(bool paused);
    // Silences the output (after a fade) while voices go on, for when the window has
    // lost focus or is minimised; one-shots end meanwhile and loops keep their time.
    void setBackgroundMuted(bool muted);
    bool paused() const;
    bool backgroundMuted() const;

    // Mixes the next `frames` frames into `out` (frames * kChannels floats,
    // overwritten). The device's callback calls this; tests call it directly.
    void render(float* out, int frames);

private:
    struct Clip {
        std::vector<int16_t> samples; // full scale is 32768
        static constexpr float kScale = 32768.0f;
        int channels = 1;
        int frames = 0;
    };
    struct Voice {
        const Clip* clip = nullptr; // null: free
        int id = 0;                 // 0 once stopped (the voice may still be fading out)
        double pos = 0;             // frames into the clip
        float pitch = 1;
        float gain = 0;   // what is applied now
        float target = 0; // what gain glides to
        bool loop = false;
        int bus = 0; // index into buses_: 0 effects, 1 music
    };
    // A gain that glides linearly to its target in a fixed number of frames.
    struct Glide {
        float value = 1, target = 1, step = 0;
        void set(float t, int frames);
        float next();
    };

    // What the worker hands over (under handoffMutex_ until done).
    struct Loaded {
        uint32_t device = 0;
        int rate = 0;
        int bufferFrames = 0;
        std::string driver;
        std::vector<std::pair<std::string, std::shared_ptr<const Clip>>> clips;
        std::string error;
        bool done = false;
    };
    // A loop started before its clip was made: it starts, with this id, on adoption.
    struct Waiting {
        int id = 0;
        std::string clip;
        float volume = 1, pitch = 1;
        int bus = 0;
    };
    static std::shared_ptr<const Clip> makeClip(std::vector<float> samples, int channels);
    void loadOnWorker();
    void adoptLoaded(Loaded& got);
    void setRate(int rate);
    static bool decodeWav(const std::string& path, int rate, std::vector<float>& out, int& channels,
                          std::string& error);
    int startVoice(const Clip* data, int id, float volume, float pitch, bool loop);
    int takeId(); // the next voice id (never 0)
    Waiting* findWaiting(int id);
    const Waiting* findWaiting(int id) const;

    Voice* findLocked(int id);
    const Voice* findLocked(int id) const;
    static float sampleAt(const Clip& c, int ch, long frame, bool loop);

    int rate_;
    int rampFrames_;
    int fadeFrames_;
    uint32_t device_ = 0; // SDL_AudioDeviceID

    // Game thread only.
    std::unordered_map<std::string, std::shared_ptr<const Clip>> clips_;
    std::vector<std::shared_ptr<const Clip>> retired_;
    int nextId_ = 1;
    std::vector<Waiting> waiting_;
    LoadState loadState_ = LoadState::Ready; // a mixer made directly has nothing to load
    std::string loadError_;
    std::string clipsDir_;
    bool subsystemUp_ = false; // this mixer initialised SDL's audio and quits it when it goes

    // The worker and what it hands over.
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::mutex handoffMutex_;
    Loaded handoff_;

    // Shared with the callback, under mutex_.
    mutable std::mutex mutex_;
    std::array<Voice, kMaxVoices> voices_{};
    Glide master_, background_, pause_;
    std::array<Glide, 2> buses_{};
    float masterVolume_ = 1;
    bool paused_ = false;
    bool backgroundMuted_ = false;
};

// Installs `device` as Audio's device (Audio::installDevice) and remembers it for
// components that need more than the AudioDevice interface (EngineSound's pitch).
// Install the mixer through here; nullptr goes back to the null device.
void installAudioDevice(AudioDevice* device);
// The device installed through installAudioDevice, or nullptr (nothing plays).
AudioDevice* installedAudioDevice();
// Counts installs, so a component holding a voice can tell its device was replaced.
unsigned audioDeviceGeneration();

} // namespace bl
