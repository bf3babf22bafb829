// Sound effects: vehicles, impacts, zombies, weapons, fire and the interface.
#include <functional>

#include "tools/sounds/Recipes.h"
#include "tools/sounds/Synth.h"

namespace sounds {

namespace {

using Fn = std::function<float(int i, float t)>;

// Calls fn once per sample in rising order, so a recipe can keep phases, filters and random
// numbers in captured locals and step them once per call. The frame count is truncated, and i is
// turned into seconds afresh for each sample so that t gathers no rounding error.
std::vector<float> Render(float seconds, const Fn& fn) {
    const int n = int(seconds * kRate);
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s[size_t(i)] = fn(i, float(i) / kRate);
    return s;
}

// Takes the samples by value because Normalise changes them in place before they are moved into
// the clip. The channel count stays at the Clip default of 1, so recipes must pass mono samples.
Clip Effect(std::string name, std::vector<float> s, float peak = 0.9f, bool loops = false) {
    Normalise(s, peak);
    Clip c;
    c.name = std::move(name);
    c.samples = std::move(s);
    c.loops = loops;
    return c;
}

// A diesel idle: firing pulses on harmonics of 40 Hz with a rough exhaust noise.
// The loop is pitched up by the vehicle's speed.
Clip EngineLoop() {
    Rng rng(101);
    Phase firing, sub;
    Svf exhaust, body;
    const float loopSeconds = 2.0f;
    // The render runs 0.25 s past the loop length; FoldLoop needs that surplus for the seam, so
    // both lengths must change together.
    auto s = Render(loopSeconds + 0.25f, [&](int, float t) {
        // The drift goes through one full cycle in the 2 s loop (0.5 * 2 = 1), so pitch is back at
        // its starting value at the seam.
        const float f = 40.0f * (1 + 0.01f * Sine(float(0.5 * t)));
        const float p = firing.Step(f);
        // Each firing is a short pulse; the shape gives the harmonics.
        const float pulse = std::exp(-p * 7.0f) - 0.14f;
        // The noise follows the firing: pulse falls from 0.86 to about -0.14 within a cycle,
        // taking the noise gain from 1.26 down to 0.26.
        exhaust.Run(rng.Bipolar() * (0.4f + pulse), 900, 0.8f);
        body.Run(pulse + 0.35f * exhaust.bp, 420, 0.9f);
        // The sub tone at 20 Hz is half the firing rate and fits 40 whole cycles into the loop.
        return 0.8f * body.lp + 0.35f * Sine(sub.Step(20)) * (0.6f + 0.4f * pulse) + 0.15f * exhaust.bp;
    });
    return Effect("engine_loop", FoldLoop(s, 1, size_t(loopSeconds * kRate), size_t(0.25f * kRate)), 0.8f, true);
}

// A body hitting the vehicle; heavy ones add a metallic clank.
Clip Impact(std::string name, uint64_t seed, bool heavy) {
    // The seed feeds just the dust noise; the thump and the metal are the same for any two clips
    // with the same heavy flag.
    Rng rng(seed);
    Phase thump;
    Svf dust;
    const float partials[] = {321, 507, 836, 1243};
    Phase metal[4];
    return Effect(std::move(name), Render(heavy ? 0.9f : 0.45f, [&](int, float t) {
        // The thump drops from 150 Hz towards 40 Hz and is near 80 Hz after 40 ms, which reads as
        // a blow rather than a note.
        const float f = 40 + 110 * std::exp(-t / 0.04f);
        float v = Sine(thump.Step(f)) * AttackDecay(t, 0.002f, heavy ? 0.16f : 0.09f);
        dust.Run(rng.Bipolar(), heavy ? 1800.0f : 2600.0f);
        v += 0.6f * dust.lp * AttackDecay(t, 0.001f, 0.035f);
        // The partials are not whole multiples of one another, so they ring like metal. Higher
        // ones are quieter and shorter: the second has half the gain and half the decay time of
        // the first.
        if (heavy)
            for (int k = 0; k < 4; ++k)
                v += 0.18f / float(k + 1) * Sine(metal[k].Step(partials[k])) * AttackDecay(t, 0.001f, 0.25f / float(k + 1));
        return v;
    }));
}

// Bones and flesh under the wheels: bursts of sharp clicks over a wet squelch.
Clip Crunch(std::string name, uint64_t seed) {
    Rng rng(seed);
    const float length = 0.45f;
    std::vector<float> clicks;
    // A draw of 0.5 gives 7 + 3 = 10 clicks. The count, times and gains are drawn before
    // rendering, so they come first in the random sequence, and changing their order changes the
    // clip.
    const int count = 7 + int(rng.Unit() * 6);
    for (int k = 0; k < count; ++k) clicks.push_back(rng.Range(0, 0.28f));
    std::vector<float> gains;
    for (int k = 0; k < count; ++k) gains.push_back(rng.Range(0.3f, 1.0f));
    Svf crack, squelch;
    return Effect(std::move(name), Render(length, [&](int, float t) {
        const float n = rng.Bipolar();
        float c = 0;
        // Click times are unsorted, so all of them are summed for each sample. Before a click
        // starts its time is negative, and AttackDecay has to give silence there.
        for (int k = 0; k < count; ++k) c += gains[size_t(k)] * AttackDecay(t - clicks[size_t(k)], 0.0005f, 0.006f);
        crack.Run(n * c, 3200, 1.2f);
        // The squelch filter wobbles between 100 and 600 Hz, 13 times a second.
        squelch.Run(n, 350 + 250 * Sine(13 * t), 2.5f);
        return 1.2f * crack.hp + 0.5f * squelch.bp * AttackDecay(t, 0.01f, 0.12f);
    }));
}

// A voice through three vowel formants; `pitch` gives the glottal frequency over time.
struct Voice {
    // The oscillator and filters carry their state from sample to sample, so a clip needs its own
    // Voice and must call Run once per sample.
    Phase glottis;
    Svf f1, f2, f3, breath;
    float Run(Rng& rng, float pitch, const float (&formants)[3], float roughness) {
        // Roughness scales random changes in loudness: at 0.5, a noise value of -1 halves the
        // source and +1 raises it by half.
        const float src = Saw(glottis.Step(pitch)) * (1 + roughness * rng.Bipolar());
        f1.Run(src, formants[0], 6);
        f2.Run(src, formants[1], 8);
        f3.Run(src, formants[2], 10);
        // Breath noise is centred on the second formant so that it takes on the vowel's colour. It
        // uses a second random draw, after the one for roughness.
        breath.Run(rng.Bipolar(), formants[1], 3);
        return f1.bp + 0.6f * f2.bp + 0.25f * f3.bp + 0.25f * breath.bp;
    }
};

Clip Groan(std::string name, uint64_t seed) {
    Rng rng(seed);
    Voice voice;
    const float base = rng.Range(85, 125);
    const float length = rng.Range(1.3f, 1.8f);
    const float vowel[3] = {rng.Range(520, 640), rng.Range(900, 1100), 2400};
    const float wobble = rng.Range(3, 6);
    return Effect(std::move(name), Render(length, [&](int, float t) {
        // Pitch sags by 15% over the clip with a 6% wobble on top: a base of 100 Hz ends around 85
        // Hz.
        const float pitch = base * (1 + 0.06f * Sine(wobble * t) - 0.15f * t / length);
        // The envelope's rise, hold and fall add up to the clip length: at 1.3 s they are 0.35 +
        // 0.5 + 0.45, so the groan fades out just as the clip ends.
        return voice.Run(rng, pitch, vowel, 0.5f) * Trapezoid(t, 0.35f, length - 0.8f, 0.45f);
    }));
}

Clip Attack(std::string name, uint64_t seed) {
    Rng rng(seed);
    Voice voice;
    Svf swipe;
    const float vowel[3] = {800, 1250, 2600};
    const float start = rng.Range(170, 200);
    return Effect(std::move(name), Render(0.6f, [&](int, float t) {
        const float pitch = start - 70 * t / 0.6f;
        // Chops the voice 31 times a second into a rattle; fmod keeps the phase within one cycle,
        // as Square gets it directly here and not from a Phase.
        const float rough = 0.5f + 0.5f * Square(float(std::fmod(t * 31, 1.0)));
        float v = voice.Run(rng, pitch, vowel, 0.9f) * rough * Trapezoid(t, 0.04f, 0.3f, 0.25f);
        swipe.Run(rng.Bipolar(), 600 + 3000 * t, 1.5f);
        // The swipe comes in 0.25 s after the voice and is over at 0.5 s, relying on Trapezoid
        // being silent for negative time.
        return v + 0.5f * swipe.bp * Trapezoid(t - 0.25f, 0.05f, 0.05f, 0.15f);
    }));
}

Clip Death(std::string name, uint64_t seed) {
    Rng rng(seed);
    Voice voice;
    const float vowel[3] = {480, 820, 2300};
    const float base = rng.Range(130, 150);
    return Effect(std::move(name), Render(1.4f, [&](int, float t) {
        // Pitch decays to about 0.38 of its start by 1.4 s, so 140 Hz ends near 53 Hz.
        const float pitch = base * std::exp(-t * 0.7f);
        // The product with t is a phase, not a rate, so the speed of the gurgle is the slope of
        // the whole product. It starts at 17 Hz and nearly stalls about one second in.
        const float gurgle = 0.6f + 0.4f * Sine(float(17 + 6 * std::sin(3 * t)) * t);
        return voice.Run(rng, pitch, vowel, 0.7f) * gurgle * Trapezoid(t, 0.05f, 0.6f, 0.7f);
    }));
}

// A weapon striking a body: a slap on top of a short low thump.
Clip Hit(std::string name, uint64_t seed, float brightness) {
    // Brightness is the slap's filter frequency in Hz; the low thump does not depend on it.
    Rng rng(seed);
    Svf slap;
    Phase low;
    return Effect(std::move(name), Render(0.3f, [&](int, float t) {
        slap.Run(rng.Bipolar(), brightness, 1.4f);
        return slap.bp * AttackDecay(t, 0.001f, 0.03f) + 0.7f * Sine(low.Step(95 - 40 * t)) * AttackDecay(t, 0.002f, 0.07f);
    }));
}

Clip Throw() {
    Rng rng(7);
    Svf air;
    return Effect("throw", Render(0.5f, [&](int, float t) {
        // The filter rises from 400 Hz to 1900 Hz at the midpoint and returns, like something
        // passing the ear.
        const float sweep = 400 + 1500 * std::sin(kPi * std::min(t / 0.5f, 1.0f));
        air.Run(rng.Bipolar(), sweep, 2.0f);
        return air.bp * Trapezoid(t, 0.2f, 0.05f, 0.25f);
    }));
}

Clip Explosion() {
    Rng rng(2024);
    Svf boom, rumble;
    Phase sub;
    float brown = 0;
    return Effect("explosion", Render(2.6f, [&](int, float t) {
        const float n = rng.Bipolar();
        // Summing noise gives a deep rumble; the 0.995 leak pulls the sum back towards zero so
        // that it cannot wander off.
        brown = 0.995f * brown + 0.05f * n;
        boom.Run(n, 150 + 3000 * std::exp(-t / 0.12f), 0.9f);
        rumble.Run(brown, 120, 0.7f);
        const float crack = n * AttackDecay(t, 0.0005f, 0.012f);
        // The layers peak one after another: a crack of a few milliseconds, the boom, a sub tone
        // falling from 60 to 30 Hz, then the rumble with the slowest rise and decay.
        return 0.8f * crack + boom.lp * AttackDecay(t, 0.003f, 0.45f) +
               0.9f * Sine(sub.Step(30 + 30 * std::exp(-t / 0.2f))) * AttackDecay(t, 0.005f, 0.5f) +
               1.5f * rumble.lp * AttackDecay(t, 0.1f, 0.9f);
    }), 0.95f);
}

// A burning wreck: a low roar under random pops; loops.
Clip FireCrackle() {
    Rng rng(55);
    const float loopSeconds = 3.0f;
    const float total = loopSeconds + 0.3f;
    std::vector<std::pair<float, float>> pops;  // time, strength
    // Gaps are at least 0.01 s, so the loop ends and the pops are in time order, which the single
    // next index below depends on.
    for (float t = 0; t < total; t += rng.Range(0.01f, 0.16f)) pops.push_back({t, rng.Range(0.2f, 1.0f)});
    Svf roar, snap;
    // Index of the first pop not yet played. Pops due by the same sample merge by taking the
    // stronger, so a weak pop never cuts a louder one short.
    size_t next = 0;
    float env = 0;
    auto s = Render(total, [&](int, float t) {
        while (next < pops.size() && pops[next].first <= t) env = std::max(env, pops[next++].second);
        // The factor applies per sample, halving the level in about 86 samples, so the length of a
        // pop depends on kRate.
        env *= 0.992f;  // each pop dies in a few milliseconds
        const float n = rng.Bipolar();
        roar.Run(n, 300 + 80 * Sine(0.7f * t), 0.6f);
        snap.Run(n * env, 2500, 0.9f);
        return 0.5f * roar.lp + 1.4f * snap.hp;
    });
    return Effect("fire_crackle", FoldLoop(s, 1, size_t(loopSeconds * kRate), size_t(0.3f * kRate)), 0.7f, true);
}

Clip UiClick() {
    Rng rng(3);
    Phase tone;
    return Effect("ui_click", Render(0.05f, [&](int, float t) {
        return Sine(tone.Step(1800)) * AttackDecay(t, 0.0005f, 0.008f) + 0.3f * rng.Bipolar() * AttackDecay(t, 0.0002f, 0.002f);
    }), 0.6f);
}

// Bell partials for each note of a rising arpeggio.
Clip PurchaseChime() {
    const float notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
    const float ratios[] = {1, 2.76f, 5.4f};
    // One oscillator for each note and partial. They all run from the start of the clip; the
    // envelope, delayed by 0.075 s per note, decides when a note is heard.
    Phase ph[4][3];
    return Effect("purchase_chime", Render(1.3f, [&](int, float t) {
        float v = 0;
        for (int n = 0; n < 4; ++n) {
            const float start = 0.075f * float(n);
            const float f = SemitoneToHz(notes[n]);
            for (int k = 0; k < 3; ++k)
                v += (0.6f / float(k + 1)) * Sine(ph[n][k].Step(f * ratios[k])) * AttackDecay(t - start, 0.002f, 0.45f / float(k + 1));
        }
        return v;
    }), 0.7f);
}

Clip Beep(std::string name, float freq, float length) {
    Phase tone;
    return Effect(std::move(name), Render(length, [&](int, float t) {
        // A quiet square an octave up adds an edge. The length must be above 0.045 s for the hold
        // time to stay positive; 0.18 s leaves 0.135 s.
        return (Sine(tone.Step(freq)) + 0.2f * Square(float(std::fmod(t * freq * 2, 1.0)))) * Trapezoid(t, 0.005f, length - 0.045f, 0.04f);
    }), 0.6f);
}

}  // namespace

namespace {

// A saw blade spinning free: a bright whine on a sawtooth with a hiss of air; loops.
Clip SawLoop() {
    Rng rng(81);
    Phase blade, wobble;
    Svf air, tone;
    const float loopSeconds = 1.0f;
    auto s = Render(loopSeconds + 0.2f, [&](int, float) {
        // Over the 1 s loop the wobble makes 6 whole cycles and the blade 310, so both meet their
        // starting phase at the seam.
        const float f = 310 * (1 + 0.004f * Sine(wobble.Step(6)));
        tone.Run(Saw(blade.Step(f)), 1800, 0.7f);
        air.Run(rng.Bipolar(), 4200, 1.2f);
        return 0.7f * tone.lp + 0.25f * air.bp;
    });
    return Effect("saw_loop", FoldLoop(s, 1, size_t(loopSeconds * kRate), size_t(0.2f * kRate)), 0.5f, true);
}

// Teeth biting into a body: grinding noise chopped at the tooth rate.
Clip SawHit() {
    Rng rng(82);
    Phase teeth;
    Svf grind;
    return Effect("saw_hit", Render(0.35f, [&](int, float t) {
        grind.Run(rng.Bipolar(), 2600, 1.6f);
        // Turns the grinding on and off 55 times a second, once per tooth.
        const float chop = 0.5f + 0.5f * Square(teeth.Step(55));
        return grind.bp * chop * AttackDecay(t, 0.002f, 0.12f);
    }));
}

// Steel spikes striking: inharmonic ringing over a dull slap.
Clip SpikeHit() {
    Rng rng(83);
    Svf slap;
    const float partials[] = {612, 1131, 1709, 2477};
    Phase metal[4];
    return Effect("spike_hit", Render(0.6f, [&](int, float t) {
        slap.Run(rng.Bipolar(), 1200, 1.2f);
        float v = slap.bp * AttackDecay(t, 0.001f, 0.03f);
        for (int k = 0; k < 4; ++k)
            v += 0.3f / float(k + 1) * Sine(metal[k].Step(partials[k])) * AttackDecay(t, 0.001f, 0.2f / float(k + 1));
        return v;
    }));
}

// A flamethrower's burner: a low roar with a gas hiss; loops.
Clip FlamerLoop() {
    Rng rng(84);
    Svf roar, hiss;
    const float loopSeconds = 2.0f;
    auto s = Render(loopSeconds + 0.3f, [&](int, float t) {
        const float n = rng.Bipolar();
        // The sway between 160 and 280 Hz makes 2.6 cycles in the loop, so the seam rests on
        // FoldLoop and its 0.3 s surplus.
        roar.Run(n, 220 + 60 * Sine(1.3f * t), 0.7f);
        hiss.Run(n, 5200, 0.8f);
        return 0.9f * roar.lp + 0.12f * hiss.hp;
    });
    return Effect("flamer_loop", FoldLoop(s, 1, size_t(loopSeconds * kRate), size_t(0.3f * kRate)), 0.55f, true);
}

// A gout of flame: a noise band sweeping up and dying away.
Clip FlamerBurst() {
    Rng rng(85);
    Svf whoosh;
    return Effect("flamer_burst", Render(0.6f, [&](int, float t) {
        // The band climbs from 300 to 1620 Hz over the 0.6 s.
        whoosh.Run(rng.Bipolar(), 300 + 2200 * t, 1.1f);
        return whoosh.bp * Trapezoid(t, 0.05f, 0.15f, 0.4f);
    }));
}

}  // namespace

// Clips draw from their own seeded Rng, so adding, removing or moving one leaves the samples of
// the others unchanged. Numbered variants differ by seed alone.
void AppendEffects(std::vector<Clip>& out) {
    out.push_back(EngineLoop());
    out.push_back(Impact("impact_light", 11, false));
    out.push_back(Impact("impact_heavy", 12, true));
    for (int i = 1; i <= 3; ++i) out.push_back(Crunch("crunch_" + std::to_string(i), 20 + uint64_t(i)));
    for (int i = 1; i <= 3; ++i) out.push_back(Groan("zombie_groan_" + std::to_string(i), 30 + uint64_t(i)));
    for (int i = 1; i <= 2; ++i) out.push_back(Attack("zombie_attack_" + std::to_string(i), 40 + uint64_t(i)));
    for (int i = 1; i <= 2; ++i) out.push_back(Death("zombie_death_" + std::to_string(i), 50 + uint64_t(i)));
    out.push_back(Hit("hit_1", 61, 1500));
    out.push_back(Hit("hit_2", 62, 2300));
    out.push_back(Throw());
    out.push_back(Explosion());
    out.push_back(FireCrackle());
    out.push_back(UiClick());
    out.push_back(PurchaseChime());
    out.push_back(Beep("countdown_beep", 880, 0.18f));
    out.push_back(Beep("countdown_go", 1320, 0.45f));
    out.push_back(SawLoop());
    out.push_back(SawHit());
    out.push_back(SpikeHit());
    // The same recipe as impact_heavy; the new seed changes just its dust noise.
    out.push_back(Impact("plough_hit", 86, true));
    out.push_back(FlamerLoop());
    out.push_back(FlamerBurst());
}

}  // namespace sounds
