/*
 * Synthesises short sound effects as buffers of doubles and writes them to disk. Each effect
 * starts from a silent buffer, puts oscillator tones or filtered noise into it, and often fades
 * the tail. allSounds pairs the file names with these generators, and no samples are computed
 * until writeSound calls one. That function scales the result to a common peak, so the generators
 * may mix to any level, then writes a 16-bit WAV directly or hands a temporary one to lame.
 */
#include "sounds.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "paint.h"  // Rng

namespace gen {

namespace {

using Buf = std::vector<double>;

Buf silence(double seconds) { return Buf(static_cast<size_t>(seconds * kRate), 0.0); }

double seconds(const Buf& b, size_t i) { (void)b; return double(i) / kRate; }

// Attack-decay envelope: linear rise over `a` seconds, then exponential fall
// with time constant `d`.
double ad(double t, double a, double d) {
    // The decay is exactly 1 at t = a, so the two parts meet without a step; a zero attack skips
    // the rise and never divides by it.
    if (t < 0) return 0;
    if (t < a) return t / a;
    return std::exp(-(t - a) / d);
}

// Fade the last `f` seconds to zero so nothing ends with a click.
void fadeTail(Buf& b, double f) {
    size_t n = std::min(b.size(), static_cast<size_t>(f * kRate));
    // Index 0 is the last sample and gets factor 0; the factor grows going backwards. A buffer
    // shorter than the fade is faded over its whole length.
    for (size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= double(i) / double(n);
}

// Adds a tone with a pitch curve freq(t), waveform shape and envelope env(t),
// starting at `start` seconds into the buffer.
void tone(Buf& b, double start, double len, const std::function<double(double)>& freq,
          const std::function<double(double)>& env, int shape, double gain = 1.0) {
    double phase = 0;
    size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(len * kRate);
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        double t = double(i) / kRate;
        // Phase is summed in cycles sample by sample, not computed as freq(t) * t, so a moving
        // pitch bends without jumps. Taking off the floor keeps it in 0..1, which the shapes below
        // rely on.
        phase += freq(t) / kRate;
        phase -= std::floor(phase);
        double v;
        switch (shape) {
            case 0: v = std::sin(2 * M_PI * phase); break;                         // sine
            case 1: v = 4 * std::fabs(phase - 0.5) - 1; break;                      // triangle
            case 2: v = phase < 0.5 ? 0.8 : -0.8; break;                            // square
            case 3: v = std::sin(2 * M_PI * phase) + 0.35 * std::sin(6 * M_PI * phase)
                        + 0.2 * std::sin(10 * M_PI * phase); break;                 // brassy
            default: v = 2 * phase - 1; break;                                      // saw
        }
        // Adding, not assigning, lets several calls layer in one buffer; the loop bound cuts off a
        // tone that would run past the end.
        b[s0 + i] += gain * v * env(t);
    }
}

// Resonant band-pass (RBJ biquad) with a centre that may move over time.
struct BandPass {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // The coefficients are worked out again for every sample, so f can sweep while the four
    // history values carry on. Use one instance per stream of samples, or the ringing of one sound
    // leaks into the next. A higher q gives a narrower band.
    double run(double x, double f, double q) {
        double w = 2 * M_PI * f / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        double a0 = 1 + alpha;
        double y = (alpha * x - alpha * x2 - (-2 * c) * y1 - (1 - alpha) * y2) / a0;
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }
};

Buf cursor() {  // a light, short click
    Buf b = silence(0.09);
    tone(b, 0, 0.09, [](double t) { return 2200 - 6000 * t; }, [](double t) { return ad(t, 0.001, 0.014); }, 0);
    tone(b, 0, 0.05, [](double) { return 4400; }, [](double t) { return 0.3 * ad(t, 0.0005, 0.005); }, 1);
    return b;
}

// Noise through a sweeping band-pass, shaped by a rise-and-fall envelope.
Buf whoosh(double len, double f0, double f1, double q, unsigned seed, double peakAt) {
    Buf b = silence(len);
    Rng rng(seed);
    BandPass bp, bp2;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = seconds(b, i), u = t / len;
        // The sweep is geometric, even in octaves: from 350 to 1400 Hz the halfway point is 700,
        // not 875.
        double f = f0 * std::pow(f1 / f0, u);
        double n = rng.range(-1, 1);
        // Both branches give 1 at peakAt, and the second falls to about 0 at the buffer's end, so
        // no separate fade is needed.
        double env = u < peakAt ? std::pow(u / peakAt, 1.5) : std::pow((1 - u) / (1 - peakAt), 2);
        b[i] = bp2.run(bp.run(n, f, q), f, q) * env;
    }
    return b;
}

Buf swing() { return whoosh(0.26, 350, 1400, 1.6, 0x5A1, 0.45); }

Buf swingHigh() {  // the second jump: a higher, brighter swing with a little rising tone
    Buf b = whoosh(0.24, 900, 3200, 2.0, 0x5A2, 0.4);
    Buf t = silence(0.24);
    tone(t, 0, 0.24, [](double x) { return 700 + 2600 * x; },
         [](double x) { return 0.25 * ad(x, 0.03, 0.08); }, 1);
    // Both buffers are made with the same length, which t[i] depends on.
    for (size_t i = 0; i < b.size(); ++i) b[i] = b[i] * 3 + t[i];
    return b;
}

// Equal temperament: 3 gives about 523 Hz, and 15, twelve steps higher, gives twice that.
double note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

Buf arpeggio(const std::vector<int>& notes, double step, double hold, int shape, double sparkle) {
    // The last note lasts hold + step, so it ends exactly at len. With four notes, a step of 0.055
    // and a hold of 0.14, it runs from 0.165 to 0.36 s. Earlier notes ring on under the following
    // ones.
    double len = step * double(notes.size()) + hold;
    Buf b = silence(len);
    for (size_t k = 0; k < notes.size(); ++k) {
        double f = note(notes[k]);
        bool last = k + 1 == notes.size();
        double d = last ? hold * 0.45 : step * 1.2;
        tone(b, double(k) * step, last ? hold + step : step * 8, [f](double t) { return f * (1 + 0.004 * std::sin(2 * M_PI * 6 * t)); },
             [d](double t) { return ad(t, 0.004, d); }, shape, 0.7);
        tone(b, double(k) * step, step * 5, [f](double) { return f * 2; },
             [d](double t) { return 0.2 * ad(t, 0.002, d * 0.5); }, 0);
    }
    if (sparkle > 0) {
        Rng rng(0x5BA);
        for (int i = 0; i < 10; ++i) {
            double at = rng.range(0.05, len * 0.8), f = rng.range(3000, 5200);
            tone(b, at, 0.08, [f](double) { return f; }, [sparkle](double t) { return sparkle * ad(t, 0.001, 0.015); }, 0);
        }
    }
    fadeTail(b, 0.03);
    return b;
}

Buf powerSmall() { return arpeggio({3, 7, 10, 15}, 0.055, 0.14, 1, 0.0); }   // C5 E5 G5 C6

Buf powerLarge() { return arpeggio({-2, 3, 7, 10, 15, 19, 22}, 0.05, 0.25, 2, 0.18); }

Buf damage() {  // a low, sagging buzz
    Buf b = silence(0.42);
    tone(b, 0, 0.42, [](double t) { return 260 - 320 * t + 12 * std::sin(2 * M_PI * 22 * t); },
         [](double t) { return ad(t, 0.01, 0.16); }, 4, 0.6);
    tone(b, 0, 0.42, [](double t) { return 262 - 322 * t; },
         [](double t) { return ad(t, 0.01, 0.16); }, 2, 0.35);
    fadeTail(b, 0.05);
    return b;
}

Buf spring() {  // boing: a sine with a fast, fading pitch wobble
    Buf b = silence(0.55);
    tone(b, 0, 0.55, [](double t) { return 260 + 260 * t + 90 * std::exp(-t * 5) * std::sin(2 * M_PI * 14 * t); },
         [](double t) { return ad(t, 0.003, 0.2); }, 0);
    tone(b, 0, 0.55, [](double t) { return 2 * (260 + 260 * t + 90 * std::exp(-t * 5) * std::sin(2 * M_PI * 14 * t)); },
         [](double t) { return 0.25 * ad(t, 0.003, 0.1); }, 1);
    fadeTail(b, 0.05);
    return b;
}

Buf fanfare() {  // goal: short brass-like "ta-ta-ta-taa"
    Buf b = silence(0.98);
    struct N { double at, len; int n; };
    const N ns[] = {{0.0, 0.11, 10}, {0.12, 0.11, 10}, {0.24, 0.11, 10}, {0.36, 0.42, 15}};
    for (const N& x : ns) {
        for (int interval : {0, 4, 7}) {
            double f = note(x.n + interval);
            double len = x.len;
            tone(b, x.at, len + 0.3, [f](double t) { return f * (1 + 0.006 * std::sin(2 * M_PI * 5.5 * t) * std::min(1.0, t * 4)); },
                 [len](double t) {
                     // short notes hold, the long one sags a little; both release smoothly
                     bool longNote = len > 0.3;
                     // Over the long note the level sags from 1 to 0.6, and min(t, len) holds it
                     // at 0.6 while the release takes over, so there is no jump at len.
                     double sustain = longNote ? 1 - 0.4 * std::min(t, len) / len : 1.0;
                     double release = t < len ? 1.0 : std::exp(-(t - len) / (longNote ? 0.06 : 0.015));
                     return std::min(1.0, t / 0.015) * sustain * release;
                 },
                 3, interval == 0 ? 0.6 : 0.35);
        }
    }
    fadeTail(b, 0.08);
    return b;
}

Buf miss() {  // a falling "pyuu-n" with a wobble
    Buf b = silence(0.75);
    tone(b, 0, 0.75, [](double t) { return 900 * std::pow(0.18, t / 0.75) * (1 + 0.03 * std::sin(2 * M_PI * 9 * t)); },
         [](double t) { return ad(t, 0.01, 0.35); }, 1);
    tone(b, 0, 0.75, [](double t) { return 450 * std::pow(0.18, t / 0.75); },
         [](double t) { return 0.4 * ad(t, 0.01, 0.3); }, 0);
    fadeTail(b, 0.08);
    return b;
}

Buf applause() {  // a crowd of single claps: short filtered noise bursts
    const double len = 2.6;
    Buf b = silence(len);
    Rng rng(0xC1A9);
    int claps = 420;
    for (int c = 0; c < claps; ++c) {
        double at = rng.range(0, len - 0.05);
        // Claps build up over the first 0.15 s, stay full until 1.6 s, then thin out towards
        // nothing at 2.6 s; one at 2.1 s gets half level.
        double level = at < 0.15 ? at / 0.15 : (at > 1.6 ? std::max(0.0, 1 - (at - 1.6) / 1.0) : 1.0);
        level *= rng.range(0.4, 1.0);
        double f = rng.range(900, 2600), q = rng.range(1.2, 3.0);
        BandPass bp;
        size_t s0 = static_cast<size_t>(at * kRate), n = static_cast<size_t>(0.03 * kRate);
        for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
            double t = double(i) / kRate;
            b[s0 + i] += level * bp.run(rng.range(-1, 1), f, q) * ad(t, 0.0008, 0.006);
        }
    }
    fadeTail(b, 0.2);
    return b;
}

void normalise(Buf& b, double peak) {
    double m = 0;
    for (double v : b) m = std::max(m, std::fabs(v));
    // A silent buffer is left as it is, since its peak of 0 cannot be divided by.
    if (m > 0)
        for (double& v : b) v *= peak / m;
}

// Writes the low byte first by hand, as WAV needs, whatever the host's byte order.
void put16(FILE* f, uint16_t v) { std::fputc(v & 0xff, f); std::fputc(v >> 8, f); }
void put32(FILE* f, uint32_t v) { put16(f, uint16_t(v & 0xffff)); put16(f, uint16_t(v >> 16)); }

}  // namespace

std::vector<Sound> allSounds() {
    return {
        {"cursor27.wav", cursor},       {"Clapping_short.mp3", applause},
        {"swing00.wav", swing},         {"fm015_c.wav", swingHigh},
        {"power21.wav", powerSmall},    {"power20.wav", powerLarge},
        {"puu76.wav", damage},          {"byoro03.wav", spring},
        {"power32.wav", fanfare},       {"fm007.wav", miss},
    };
}

bool writeWav(const std::vector<double>& samples, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size counts everything after its own field: 36 header bytes plus two bytes per
    // sample, so one second gives 88236.
    put32(f, 36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);          // PCM
    put16(f, 1);          // mono
    put32(f, kRate);
    put32(f, kRate * 2);  // bytes per second
    put16(f, 2);          // block align
    put16(f, 16);         // bits per sample
    std::fwrite("data", 1, 4, f);
    put32(f, data);
    for (double v : samples) {
        // The clamp keeps the cast in range for callers that skip normalise; 1.0 becomes 32767 and
        // -1.0 becomes -32767.
        long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        put16(f, static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
    return std::fclose(f) == 0;
}

bool writeSound(const Sound& s, const std::string& path) {
    std::vector<double> b = s.make();
    normalise(b, 0.891);  // -1 dBFS
    // The match is case-sensitive and looks at the path, not at s.name. The length test comes
    // first because size() - 4 would wrap round on a shorter path.
    bool mp3 = path.size() > 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
    if (!mp3) return writeWav(b, path);
    std::string tmp = path + ".tmp.wav";
    if (!writeWav(b, tmp)) return false;
    std::string cmd = "lame --quiet --noreplaygain -m m -b 96 '" + tmp + "' '" + path + "'";
    int rc = std::system(cmd.c_str());
    // The temporary goes away whether or not lame succeeded, so this has to stay ahead of the
    // return.
    unlink(tmp.c_str());
    if (rc != 0) std::fprintf(stderr, "lame failed for %s\n", path.c_str());
    return rc == 0;
}

}  // namespace gen
