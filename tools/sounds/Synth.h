// Building blocks of the sound generator: a seeded random source, oscillators,
// a state-variable filter, envelopes and buffer helpers. Everything is plain
// arithmetic on floats in a fixed order, so a recipe gives the same samples on
// every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sounds {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr int kRate = 44100;

// splitmix64: small, fast and the same everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t Next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    float Unit() { return float(Next() >> 40) / float(1 << 24); }  // 0..1
    float Bipolar() { return Unit() * 2 - 1; }                     // -1..1
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

private:
    uint64_t state;
};

// Phase accumulator; `phase` stays in 0..1.
struct Phase {
    double phase = 0;
    float Step(float freq, int rate = kRate) {
        const float p = float(phase);
        phase += double(freq) / rate;
        phase -= std::floor(phase);
        return p;
    }
};

inline float Sine(float p) { return std::sin(2 * kPi * p); }
inline float Saw(float p) { return 2 * p - 1; }
inline float Square(float p) { return p < 0.5f ? 1.0f : -1.0f; }
inline float Triangle(float p) { return 1 - 4 * std::abs(p - 0.5f); }

// Topology-preserving state-variable filter; its cutoff may change every sample.
struct Svf {
    float ic1 = 0, ic2 = 0;
    float lp = 0, bp = 0, hp = 0;
    void Run(float x, float cutoff, float q = 0.707f, int rate = kRate) {
        cutoff = std::clamp(cutoff, 10.0f, 0.45f * rate);
        const float g = std::tan(kPi * cutoff / rate);
        const float k = 1 / std::max(q, 0.05f);
        const float a1 = 1 / (1 + g * (g + k));
        const float a2 = g * a1;
        const float a3 = g * a2;
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
    }
};

// Linear attack, exponential decay with time constant `decay` (seconds).
inline float AttackDecay(float t, float attack, float decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Rise, hold and fall in seconds; 0 outside.
inline float Trapezoid(float t, float rise, float hold, float fall) {
    if (t < 0) return 0;
    if (t < rise) return t / rise;
    if (t < rise + hold) return 1;
    if (t < rise + hold + fall) return 1 - (t - rise - hold) / fall;
    return 0;
}

inline float SemitoneToHz(float semitone) { return 440.0f * std::pow(2.0f, (semitone - 69) / 12.0f); }  // MIDI note

// Scales so the loudest sample reaches `peak`.
inline void Normalise(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    if (m > 1e-9f)
        for (float& v : s) v *= peak / m;
}

// Makes a loop of `loopFrames` from a longer render: the part past the loop end is
// faded into the start, so the end runs into the start without a click.
inline std::vector<float> FoldLoop(const std::vector<float>& s, int channels, size_t loopFrames, size_t fadeFrames) {
    std::vector<float> out(s.begin(), s.begin() + long(loopFrames * size_t(channels)));
    const size_t total = s.size() / size_t(channels);
    for (size_t i = 0; i < fadeFrames && loopFrames + i < total; ++i) {
        const float w = float(i) / float(fadeFrames);
        for (int c = 0; c < channels; ++c) {
            float& dst = out[i * size_t(channels) + size_t(c)];
            dst = dst * w + s[(loopFrames + i) * size_t(channels) + size_t(c)] * (1 - w);
        }
    }
    return out;
}

}  // namespace sounds
