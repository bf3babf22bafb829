// Cost of mixing: 32 playing 3D sources placed and mixed through OpenAL Soft's
// loopback device, beside a bare loop that adds 32 voices into a stereo buffer
// with constant gains, for the same number of frames in the same run.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/runtime/audio/AudioListener.h"
#include "platform/runtime/audio/AudioSource.h"
#include "platform/runtime/audio/AudioSystem.h"
#include "platform/runtime/core/Log.h"

namespace {

// Both benchmarks count kVoices * kFrames = 32768 items per iteration, one item being one voice's
// contribution to one stereo frame, so their item rates compare directly.
constexpr int kVoices = 32, kFrames = 1024;

// Steps 0.06 radians per sample, about 105 samples per cycle or 421 Hz at 44100, with a peak of
// 0.3.
std::vector<float> Tone(int n) {
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s[size_t(i)] = 0.3f * std::sin(float(i) * 0.06f);
    return s;
}

void BM_BaselineAddVoices(benchmark::State& state) {
    const auto clip = rt::ClipData::FromFloats("tone", 44100, 1, Tone(44100));
    std::vector<float> out(kFrames * 2);
    size_t cursor = 0;
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v) {
            // The two gains add up to 1: voice 0 gets 0.5 and 0.5, voice 31 gets 0.81 and 0.19.
            const float l = 0.5f + 0.01f * float(v), r = 1 - l;
            for (int i = 0; i < kFrames; ++i) {
                // The modulo wraps the read position, so the one-second clip loops as the sources
                // in BM_LoopbackMix do.
                const float s = float(clip->samples[(cursor + size_t(i)) % clip->samples.size()]) / 32768.0f;
                out[size_t(i) * 2] += s * l;
                out[size_t(i) * 2 + 1] += s * r;
            }
        }
        cursor += kFrames;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kVoices * kFrames);
}
BENCHMARK(BM_BaselineAddVoices);

void BM_LoopbackMix(benchmark::State& state) {
    rt::log::SetConsole(false);
    rt::Engine engine;
    auto* audio = engine.AddSystem(std::make_unique<rt::AudioSystem>(engine, rt::AudioOutput::Loopback));
    engine.CreateObject("Ear")->AddComponent<rt::AudioListener>();
    const rt::AudioClip clip(rt::ClipData::FromFloats("tone", 44100, 1, Tone(44100)));
    for (int v = 0; v < kVoices; ++v) {
        rt::GameObject* o = engine.CreateObject("Zombie");
        // Eight columns by four rows, x from -12 to 9 and z from 2 to 11. The farthest source is
        // about 16.3 from the origin, well inside maxDistance.
        o->transform().SetPosition({float(v % 8) * 3 - 12, 0, float(v / 8) * 3 + 2});
        auto* s = o->AddComponent<rt::AudioSource>();
        s->clip = clip;
        // One second of clip lasts only about 43 mixes of 1024 frames; without looping the voices
        // would run out during the measurement.
        s->loop = true;
        s->spatialBlend = 1;
        s->maxDistance = 50;
        s->Play();
    }
    for (auto _ : state) benchmark::DoNotOptimize(audio->Mix(kFrames));
    state.SetItemsProcessed(state.iterations() * kVoices * kFrames);
}
BENCHMARK(BM_LoopbackMix);

}  // namespace

BENCHMARK_MAIN();
