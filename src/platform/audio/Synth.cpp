#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace bl::Synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

using Buffer = std::vector<float>;

// Small deterministic noise source (xorshift32); each sound seeds its own.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
    float next() { // -1..1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(double(s) / 2147483647.5 - 1.0);
    }
};

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// 0 -> 1 without a corner at either end (smoothstep).
double smoothRamp(double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    return x * x * (3 - 2 * x);
}

// Attack ramp, then an exponential decay, then a release that reaches exactly zero
// at `length` seconds (played by EnvGen).
struct Envelope {
    double attack = 0.005;
    double decay = 1e9; // time constant, seconds
    double sustainFloor = 0; // the decay settles here instead of at zero
    double length = 1;       // seconds, release included
    double release = 0.05;
};

// Envelope::at sample by sample, without a pow or exp per sample: the decay is a
// running product. decayScale speeds the decay up (upper partials of a bell).
struct EnvGen {
    long i = 0, attackN, releaseN, lengthN;
    double floor, dec = 1, r;
    EnvGen(const Envelope& e, int rate, double decayScale = 1)
        : attackN(long(e.attack * rate)), releaseN(long(e.release * rate)), lengthN(long(std::ceil(e.length * rate))),
          floor(e.sustainFloor), r(std::exp(-decayScale / (e.decay * rate))) {}
    double next() {
        double v = 1;
        if (i < attackN) v = smoothRamp(double(i) / double(attackN));
        else dec *= r;
        if (i >= lengthN - releaseN && releaseN > 0) v *= smoothRamp(double(lengthN - i) / double(releaseN));
        if (i >= lengthN) v = 0;
        ++i;
        return v * (floor + (1 - floor) * dec);
    }
};

// Writes into `buf` at index i, wrapping round when the buffer is a loop.
struct Canvas {
    Buffer& buf;
    bool circular;
    void add(long i, double v) const {
        long n = long(buf.size());
        if (circular) {
            while (i >= n) i -= n; // notes are shorter than the loop: once at most, as a rule
            while (i < 0) i += n;
        } else if (i < 0 || i >= n) {
            return;
        }
        buf[size_t(i)] += float(v);
    }
};

// A note made of sine partials at multiples `ratios` of `hz`, each with its own
// amplitude and its own decay speed-up (higher partials die sooner). The partials
// run on rotating phasors, so long notes cost no sin() per sample.
struct Partial {
    double ratio;
    double amp;
    double decayScale = 1; // multiplies the envelope's decay speed
};

void addNote(const Canvas& c, int rate, double startSec, double hz, double amp, const Envelope& env,
             std::initializer_list<Partial> partials, double phase0 = 0) {
    struct Osc {
        double x, y, cw, sw, amp, dec, r; // phasor (y is the sine), its step, level, decay
    };
    constexpr int kMax = 8;
    Osc osc[kMax];
    int n = 0;
    for (const Partial& p : partials) {
        double f = hz * p.ratio;
        if (f >= 0.45 * rate || p.amp == 0 || n == kMax) continue;
        double w = kTwoPi * f / rate;
        osc[n++] = {std::cos(phase0), std::sin(phase0), std::cos(w), std::sin(w), amp * p.amp, 1.0,
                    std::exp(-p.decayScale / (env.decay * rate))};
    }
    if (n == 0) return;
    const long start = long(std::lround(startSec * rate));
    const long len = long(std::ceil(env.length * rate));
    const long attackN = long(env.attack * rate), releaseN = long(env.release * rate);
    const double floor = env.sustainFloor;
    auto step = [&](bool decaying) {
        double sum = 0;
        for (int k = 0; k < n; ++k) { // the partials' chains are independent: they overlap
            Osc& o = osc[k];
            if (decaying) o.dec *= o.r;
            sum += o.amp * (floor + (1 - floor) * o.dec) * o.y;
            double nx = o.x * o.cw - o.y * o.sw;
            o.y = o.x * o.sw + o.y * o.cw;
            o.x = nx;
        }
        return sum;
    };
    const long releaseAt = std::max(attackN, len - releaseN);
    long i = 0;
    for (; i < std::min(attackN, len); ++i) {
        double shape = smoothRamp(double(i) / double(attackN));
        if (i >= len - releaseN) shape *= smoothRamp(double(len - i) / double(releaseN));
        c.add(start + i, shape * step(false));
    }
    for (; i < releaseAt; ++i) c.add(start + i, step(true));
    for (; i < len; ++i) c.add(start + i, smoothRamp(double(len - i) / double(releaseN)) * step(true));
}

// A damped sine starting at zero phase: knocks, thumps, pings.
void addPing(const Canvas& c, int rate, double startSec, double hz, double amp, double tau, double attack = 0.0004) {
    Envelope e;
    e.attack = attack;
    e.decay = tau;
    e.length = tau * 7 + attack;
    e.release = tau;
    addNote(c, rate, startSec, hz, amp, e, {{1, 1}});
}

// Second-order filter (the usual cookbook biquads).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    static Biquad bandPass(double hz, double q, int rate) {
        double w = kTwoPi * hz / rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        Biquad f;
        f.b0 = alpha / a0;
        f.b1 = 0;
        f.b2 = -alpha / a0;
        f.a1 = -2 * std::cos(w) / a0;
        f.a2 = (1 - alpha) / a0;
        return f;
    }
    static Biquad lowPass(double hz, double q, int rate) {
        double w = kTwoPi * hz / rate, alpha = std::sin(w) / (2 * q), cw = std::cos(w), a0 = 1 + alpha;
        Biquad f;
        f.b0 = (1 - cw) / 2 / a0;
        f.b1 = (1 - cw) / a0;
        f.b2 = f.b0;
        f.a1 = -2 * cw / a0;
        f.a2 = (1 - alpha) / a0;
        return f;
    }
    static Biquad highPass(double hz, double q, int rate) {
        double w = kTwoPi * hz / rate, alpha = std::sin(w) / (2 * q), cw = std::cos(w), a0 = 1 + alpha;
        Biquad f;
        f.b0 = (1 + cw) / 2 / a0;
        f.b1 = -(1 + cw) / a0;
        f.b2 = f.b0;
        f.a1 = -2 * cw / a0;
        f.a2 = (1 - alpha) / a0;
        return f;
    }
    double step(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A burst of filtered noise shaped by `env`.
void addNoise(const Canvas& c, int rate, double startSec, double amp, const Envelope& env, Biquad filter,
              uint32_t seed) {
    Noise n(seed);
    long start = long(std::lround(startSec * rate));
    long len = long(std::ceil(env.length * rate));
    EnvGen e(env, rate);
    for (long i = 0; i < len; ++i) c.add(start + i, amp * e.next() * filter.step(n.next()));
}

void removeDc(Buffer& b) {
    if (b.empty()) return;
    double sum = 0;
    for (float v : b) sum += v;
    float mean = float(sum / double(b.size()));
    for (float& v : b) v -= mean;
}

void normalize(Buffer& b, float peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    float k = peak / m;
    for (float& v : b) v *= k;
}

// The last `seconds` of a one-shot fall smoothly to exactly zero.
void fadeTail(Buffer& b, int rate, double seconds) {
    size_t n = std::min(b.size(), size_t(seconds * rate));
    for (size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= float(smoothRamp(double(i) / double(n)));
    if (!b.empty()) b.back() = 0;
}

Buffer frames(int rate, double seconds) { return Buffer(size_t(std::lround(seconds * rate)), 0.0f); }

// ---------------------------------------------------------------- one-shots

Buffer click(int rate) {
    Buffer b = frames(rate, 0.035);
    Canvas c{b, false};
    addPing(c, rate, 0, 2400, 0.7, 0.004, 0.0003);
    addPing(c, rate, 0, 5300, 0.3, 0.0018, 0.0002);
    fadeTail(b, rate, 0.01);
    normalize(b, 0.8f);
    return b;
}

// Two reed tones a major third apart, with a little bark at the start.
Buffer horn(int rate) {
    Buffer b = frames(rate, 0.6);
    const double tones[] = {349.23, 440.0};
    for (int k = 0; k < 2; ++k) {
        double phase = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = double(i) / rate;
            double f = tones[k] * (1 + 0.03 * std::exp(-t / 0.025)) * (1 + 0.002 * std::sin(kTwoPi * 5.5 * t));
            phase += kTwoPi * f / rate;
            // sin(h·phase) for h = 1, 2, ... by the recurrence
            // sin((h+1)x) = 2 cos(x) sin(hx) - sin((h-1)x).
            double s1 = std::sin(phase), twoCos = 2 * std::cos(phase), prev = 0, cur = s1, v = 0;
            for (int h = 1; h <= 24 && h * f < 0.45 * rate; ++h) {
                // Brassy: the third to sixth partials are strongest.
                double a = 1.0 / h * (h >= 3 && h <= 6 ? 1.6 : 1.0);
                v += a * cur;
                double next = twoCos * cur - prev;
                prev = cur;
                cur = next;
            }
            double growl = 1 + 0.12 * std::sin(kTwoPi * 31 * t);
            b[i] += float(0.5 * v * growl);
        }
    }
    Envelope e;
    e.attack = 0.02;
    e.length = 0.6;
    e.release = 0.09;
    Biquad soften = Biquad::lowPass(3200, 0.7, rate);
    EnvGen env(e, rate);
    for (float& v : b) v = float(soften.step(v) * env.next());
    fadeTail(b, rate, 0.02);
    normalize(b, 0.85f);
    return b;
}

// The drawer's clack, a rattle of coins, then two bells.
Buffer cash(int rate) {
    Buffer b = frames(rate, 1.0);
    Canvas c{b, false};
    Envelope clack;
    clack.attack = 0.0005;
    clack.decay = 0.006;
    clack.length = 0.04;
    clack.release = 0.01;
    addNoise(c, rate, 0, 0.6, clack, Biquad::bandPass(1800, 0.8, rate), 101);
    addPing(c, rate, 0, 170, 0.5, 0.02);
    const double ticks[] = {0.05, 0.085, 0.11, 0.13, 0.145};
    for (int i = 0; i < 5; ++i) {
        addPing(c, rate, ticks[i], 3100 + 370 * i, 0.22, 0.008);
        addPing(c, rate, ticks[i], 4700 + 510 * i, 0.12, 0.005);
    }
    Envelope bell;
    bell.attack = 0.002;
    bell.decay = 0.28;
    bell.length = 0.82;
    bell.release = 0.25;
    addNote(c, rate, 0.16, 1318.5, 0.5, bell, {{1, 1}, {2.0, 0.35, 1.6}, {2.76, 0.25, 2.2}, {5.4, 0.12, 3.5}});
    addNote(c, rate, 0.2, 1975.5, 0.42, bell, {{1, 1}, {2.0, 0.3, 1.6}, {2.76, 0.2, 2.2}, {5.4, 0.1, 3.5}});
    fadeTail(b, rate, 0.05);
    normalize(b, 0.85f);
    return b;
}

// A valve's tick, a falling hiss of air and the rubber seal closing.
Buffer door(int rate) {
    Buffer b = frames(rate, 1.0);
    Canvas c{b, false};
    Envelope tick;
    tick.attack = 0.0005;
    tick.decay = 0.004;
    tick.length = 0.03;
    tick.release = 0.01;
    addNoise(c, rate, 0, 0.5, tick, Biquad::highPass(2500, 0.7, rate), 202);
    Envelope hiss;
    hiss.attack = 0.03;
    hiss.decay = 0.35;
    hiss.sustainFloor = 0.25;
    hiss.length = 0.78;
    hiss.release = 0.22;
    addNoise(c, rate, 0.01, 0.9, hiss, Biquad::bandPass(4200, 0.6, rate), 203);
    addNoise(c, rate, 0.01, 0.35, hiss, Biquad::bandPass(1500, 0.9, rate), 204);
    addPing(c, rate, 0.74, 85, 0.45, 0.04, 0.002);
    addPing(c, rate, 0.74, 210, 0.15, 0.02, 0.001);
    fadeTail(b, rate, 0.03);
    normalize(b, 0.7f);
    return b;
}

// Ding-dong.
Buffer boarding(int rate) {
    Buffer b = frames(rate, 1.4);
    Canvas c{b, false};
    Envelope e;
    e.attack = 0.006;
    e.decay = 0.45;
    e.length = 1.0;
    e.release = 0.3;
    addNote(c, rate, 0.0, 659.26, 0.5, e, {{1, 1}, {2, 0.25, 2}, {3, 0.08, 3}, {4.2, 0.03, 4}});
    addNote(c, rate, 0.4, 523.25, 0.5, e, {{1, 1}, {2, 0.25, 2}, {3, 0.08, 3}, {4.2, 0.03, 4}});
    fadeTail(b, rate, 0.05);
    normalize(b, 0.6f);
    return b;
}

// ---------------------------------------------------------------- loops

// Beep ... beep, one second round; silent at both ends of the loop.
Buffer warning(int rate) {
    Buffer b = frames(rate, 1.0);
    Canvas c{b, true};
    Envelope e;
    e.attack = 0.004;
    e.length = 0.18;
    e.release = 0.006;
    for (double at : {0.02, 0.52})
        addNote(c, rate, at, 880, 0.6, e, {{1, 1}, {3, 1.0 / 3}, {5, 1.0 / 5}, {7, 1.0 / 7}});
    normalize(b, 0.8f);
    return b;
}

// A diesel at its base speed: twelve firings round the loop, each a thump, a knock
// and a puff of noise, over a low rumble at half the firing rate.
Buffer engine(int rate) {
    constexpr double kFiringHz = 45;
    constexpr int kFirings = 12;
    const long period = std::lround(rate / kFiringHz);
    Buffer b(size_t(period * kFirings), 0.0f);
    Canvas c{b, true};
    Noise jitter(303);
    for (int k = 0; k < kFirings; ++k) {
        // Cylinders are not all alike: a fixed pattern of strength and timing.
        double strength = 1 + 0.18 * std::sin(kTwoPi * k / 6.0) + 0.06 * jitter.next();
        double at = (double(k * period) + 0.03 * period * jitter.next()) / rate;
        addPing(c, rate, at, 105, 0.9 * strength, 0.010, 0.0008);
        addPing(c, rate, at + 0.001, 62, 0.5 * strength, 0.016, 0.0015);
        addPing(c, rate, at + 0.0015, 1350, 0.12 * strength, 0.0025);
        addPing(c, rate, at + 0.0016, 2250, 0.07 * strength, 0.0018);
        Envelope puff;
        puff.attack = 0.001;
        puff.decay = 0.005;
        puff.length = 0.03;
        puff.release = 0.01;
        addNoise(c, rate, at, 0.9 * strength, puff, Biquad::lowPass(900, 0.7, rate), 400u + uint32_t(k));
    }
    // The rumble: whole cycles over the loop, so it joins up.
    double rumbleW = kTwoPi * (kFirings / 2) / double(b.size());
    for (size_t i = 0; i < b.size(); ++i) b[i] += float(0.25 * std::sin(rumbleW * double(i)));
    removeDc(b);
    normalize(b, 0.8f);
    return b;
}

// Sixteen seconds at 120 beats a minute: eight bars of C G Am F C G F G with pads,
// bass, a plucked arpeggio, a soft kick and shaker, and a bell-like melody.
Buffer music(int rate) {
    constexpr double kBeat = 0.5;
    constexpr double kBar = 4 * kBeat;
    Buffer b = frames(rate, 8 * kBar);
    Canvas c{b, true};

    struct Chord {
        int bass;
        int notes[3];
    };
    const Chord C{48, {60, 64, 67}}, G{43, {59, 62, 67}}, Am{45, {60, 64, 69}}, F{41, {60, 65, 69}};
    const Chord bars[8] = {C, G, Am, F, C, G, F, G};

    for (int bar = 0; bar < 8; ++bar) {
        const Chord& ch = bars[bar];
        double t0 = bar * kBar;
        // Pad: two slightly detuned voices a note, swelling in, overlapping the next bar.
        Envelope pad;
        pad.attack = 0.3;
        pad.length = kBar + 0.5;
        pad.release = 0.6;
        for (int n : ch.notes)
            for (double detune : {0.9985, 1.0015})
                addNote(c, rate, t0, midiHz(n) * detune, 0.05, pad, {{1, 1}, {2, 0.22}, {3, 0.07}}, n * 0.7);
        // Bass: root on one, fifth on three, root again on the and of four.
        Envelope bass;
        bass.attack = 0.008;
        bass.decay = 0.35;
        bass.length = 0.9;
        bass.release = 0.15;
        addNote(c, rate, t0, midiHz(ch.bass), 0.28, bass, {{1, 1}, {2, 0.35, 1.5}, {3, 0.1, 2}});
        addNote(c, rate, t0 + 2 * kBeat, midiHz(ch.bass + 7), 0.22, bass, {{1, 1}, {2, 0.35, 1.5}, {3, 0.1, 2}});
        Envelope bassShort = bass;
        bassShort.length = 0.4;
        addNote(c, rate, t0 + 3.5 * kBeat, midiHz(ch.bass), 0.18, bassShort, {{1, 1}, {2, 0.35, 1.5}});
        // Arpeggio in eighths, up and down the chord an octave above the pad.
        Envelope pluck;
        pluck.attack = 0.004;
        pluck.decay = 0.16;
        pluck.length = 0.45;
        pluck.release = 0.1;
        const int order[8] = {0, 1, 2, 1, 0, 1, 2, 1};
        for (int e = 0; e < 8; ++e) {
            int note = ch.notes[order[e]] + 12;
            addNote(c, rate, t0 + e * kBeat / 2, midiHz(note), e % 2 ? 0.035 : 0.05, pluck,
                    {{1, 1}, {2, 0.4, 2}, {3, 0.15, 3}});
        }
    }

    // Kick on one and three, shaker on the off-beats.
    for (int beat = 0; beat < 32; beat += 2) {
        long start = long(std::lround(beat * kBeat * rate));
        double phase = 0;
        long len = long(0.35 * rate);
        for (long i = 0; i < len; ++i) {
            double t = double(i) / rate;
            double f = 45 + 75 * std::exp(-t / 0.03);
            phase += kTwoPi * f / rate;
            double env = smoothRamp(t / 0.002) * std::exp(-t / 0.09) * smoothRamp((0.35 - t) / 0.1);
            c.add(start + i, 0.32 * env * std::sin(phase));
        }
    }
    Envelope shaker;
    shaker.attack = 0.002;
    shaker.decay = 0.018;
    shaker.length = 0.09;
    shaker.release = 0.03;
    for (int e = 0; e < 64; ++e)
        if (e % 2 == 1)
            addNoise(c, rate, e * kBeat / 2, 0.05, shaker, Biquad::highPass(6000, 0.7, rate), 500u + uint32_t(e));

    // The tune: (note, start beat, length in beats).
    struct Note {
        int midi;
        double beat, beats;
    };
    const Note tune[] = {
        {67, 0, 1},    {72, 1, 1},    {76, 2, 1.5},  {74, 3.5, 0.5}, // C
        {74, 4, 1},    {71, 5, 1},    {67, 6, 2},                    // G
        {69, 8, 1},    {72, 9, 1},    {76, 10, 1.5}, {74, 11.5, 0.5}, // Am
        {72, 12, 1},   {69, 13, 1},   {65, 14, 2},                   // F
        {76, 16, 1},   {79, 17, 1},   {76, 18, 1},   {72, 19, 1},    // C
        {74, 20, 1.5}, {71, 21.5, 0.5}, {74, 22, 1}, {79, 23, 1},    // G
        {81, 24, 1},   {79, 25, 1},   {77, 26, 1},   {76, 27, 1},    // F
        {74, 28, 2},   {71, 30, 1},                                  // G
    };
    for (const Note& n : tune) {
        double hz = midiHz(n.midi);
        double len = n.beats * kBeat + 0.25;
        long start = long(std::lround(n.beat * kBeat * rate));
        long count = long(len * rate);
        Envelope e;
        e.attack = 0.006;
        e.decay = 0.7;
        e.sustainFloor = 0.15;
        e.length = len;
        e.release = 0.2;
        EnvGen env(e, rate);
        double phase = 0, w = kTwoPi * hz / rate;
        double bright = 1.1, fade = std::exp(-1.0 / (0.15 * rate)); // bright onset, mellow tail
        for (long i = 0; i < count; ++i) {
            double s = std::sin(phase);
            double v = std::sin(phase + (0.3 + bright) * s) + 0.3 * s * std::cos(phase); // + half sin(2 phase)
            c.add(start + i, 0.16 * env.next() * v);
            bright *= fade;
            phase += w;
            if (phase >= kTwoPi) phase -= kTwoPi;
        }
    }
    removeDc(b);
    normalize(b, 0.7f);
    return b;
}

struct Maker {
    const char* name;
    bool loop;
    Buffer (*make)(int);
};
const Maker kMakers[] = {
    {"click", false, click},     {"horn", false, horn},       {"cash", false, cash},
    {"door", false, door},       {"boarding", false, boarding}, {"warning", true, warning},
    {"engine", true, engine},    {"music", true, music},
};

const Maker* findMaker(std::string_view name) {
    for (const Maker& m : kMakers)
        if (name == m.name) return &m;
    return nullptr;
}

// Little-endian, whatever the machine.
void put16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

} // namespace

const std::vector<std::string>& names() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        for (const Maker& m : kMakers) v.emplace_back(m.name);
        return v;
    }();
    return all;
}

bool knows(std::string_view name) { return findMaker(name) != nullptr; }

bool loops(std::string_view name) {
    const Maker* m = findMaker(name);
    return m && m->loop;
}

std::vector<float> make(std::string_view name, int sampleRate) {
    const Maker* m = findMaker(name);
    if (!m || sampleRate < 8000 || sampleRate > 192000) return {};
    return m->make(sampleRate);
}

bool writeWav(std::string_view name, const std::string& path, int sampleRate) {
    std::vector<float> s = make(name, sampleRate);
    return !s.empty() && writeWav(path, s, 1, sampleRate);
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate) {
    if (channels < 1 || channels > 8 || sampleRate <= 0 || samples.size() % size_t(channels) != 0) return false;
    if (samples.size() * 2 > 0xFFFFFF00u) return false;
    uint32_t data = uint32_t(samples.size() * 2);
    std::vector<unsigned char> out;
    out.reserve(44 + data);
    putTag(out, "RIFF");
    put32(out, 36 + data);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, uint16_t(channels));
    put32(out, uint32_t(sampleRate));
    put32(out, uint32_t(sampleRate * channels * 2));
    put16(out, uint16_t(channels * 2));
    put16(out, 16);
    putTag(out, "data");
    put32(out, data);
    for (float v : samples) {
        float x = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
        put16(out, uint16_t(int16_t(std::lround(x * 32767.0f))));
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace bl::Synth
