// Music loops: a small pattern sequencer (drums, bass, pad, arpeggio, stabs) that
// writes every note into a circular stereo buffer, so tails that run past the end
// continue at the start and the loop is seamless.
#include <array>
#include <string>

#include "tools/sounds/Recipes.h"
#include "tools/sounds/Synth.h"

namespace sounds {

namespace {

using Chord = std::array<int, 3>;  // semitones from the song's root

// AppendMusic fills this by position, so moving or inserting a field shifts the meaning of its
// arguments there.
struct Song {
    std::string name;
    float bpm;
    int root;  // MIDI note of the key's tonic
    std::vector<Chord> chords;  // one per bar; the song is this many bars long
    // 16 steps per bar. Drums: 'x' hit, 'o' soft hit. Bass/arp: chord tone 0..2.
    std::string kick, snare, hat, bass, arp, stab;
    // A pad level of 0 leaves the pad out. The cutoffs are in Hz, and bassDrive sets how hard the
    // bass is pushed into saturation.
    float pad = 0.5f, padCutoff = 1400, bassCutoff = 500, bassDrive = 1;
    uint64_t seed;
};

// Mixes synthesised notes into one interleaved stereo buffer. The note methods make their own
// oscillators and filters but share rng, so the order of calls affects the noise and the pad
// phases. Finish has to be the last call, as it gives the buffer away.
class Track {
public:
    Track(size_t frames, uint64_t seed) : frames(frames), buf(frames * 2, 0.0f), rng(seed) {}

    // Panning keeps the power constant: -1 puts all of v on the left, 0 gives about 0.707 of it to
    // both sides, and 1 puts it all on the right. The modulo wraps late tails to the start, so
    // frames must not be zero when a note is added.
    void Add(size_t frame, float v, float pan) {  // pan -1 left .. 1 right
        const float a = (pan + 1) * kPi / 4;
        const size_t f = frame % frames;
        buf[f * 2] += v * std::cos(a);
        buf[f * 2 + 1] += v * std::sin(a);
    }

    void Kick(size_t at, float gain) {
        Phase p;
        for (int i = 0; i < int(0.4f * kRate); ++i) {
            const float t = float(i) / kRate;
            // The pitch falls from 155 Hz to 45 Hz much faster than the level does, which gives a
            // click followed by a low body.
            const float v = Sine(p.Step(45 + 110 * std::exp(-t / 0.03f))) * std::exp(-t / 0.16f);
            Add(at + size_t(i), gain * v, 0);
        }
    }
    void Snare(size_t at, float gain) {
        Phase p;
        Svf f;
        for (int i = 0; i < int(0.3f * kRate); ++i) {
            const float t = float(i) / kRate;
            f.Run(rng.Bipolar(), 1800, 0.8f);
            // Bright noise for the wires over a short 185 Hz tone for the drum's skin.
            const float v = 0.8f * f.hp * std::exp(-t / 0.06f) + 0.5f * Sine(p.Step(185)) * std::exp(-t / 0.04f);
            Add(at + size_t(i), gain * v, 0.1f);
        }
    }
    void Hat(size_t at, float gain, float pan) {
        Svf f;
        // 60 ms is five decay times, so the hat is below 1% when it is cut off.
        for (int i = 0; i < int(0.06f * kRate); ++i) {
            const float t = float(i) / kRate;
            f.Run(rng.Bipolar(), 7500, 0.9f);
            Add(at + size_t(i), gain * f.hp * std::exp(-t / 0.012f), pan);
        }
    }
    void Bass(size_t at, float seconds, int note, float cutoff, float drive, float gain) {
        Phase a, b;
        Svf f;
        const float hz = SemitoneToHz(float(note));
        // The extra 0.03 s makes room for the release: the envelope ends at seconds + 0.024,
        // inside the rendered span.
        for (int i = 0; i < int((seconds + 0.03f) * kRate); ++i) {
            const float t = float(i) / kRate;
            const float src = 0.7f * Saw(a.Step(hz)) + 0.5f * Square(b.Step(hz * 0.5f));
            // The filter opens at 3.5 times the cutoff and closes within a fraction of a second,
            // giving the note its pluck.
            f.Run(src, cutoff * (1 + 2.5f * std::exp(-t / 0.06f)), 1.2f);
            // Dividing by tanh(drive) keeps a full-scale input at full scale, so more drive
            // changes the tone more than the level. The floor of 0.1 prevents division by zero.
            const float v = std::tanh(drive * f.lp) / std::tanh(std::max(drive, 0.1f));
            Add(at + size_t(i), gain * v * Trapezoid(t, 0.004f, seconds - 0.01f, 0.03f), 0);
        }
    }
    void Pad(size_t at, float seconds, const Chord& chord, int root, float cutoff, float gain) {
        for (int k = 0; k < 3; ++k) {
            const float hz = SemitoneToHz(float(root + chord[size_t(k)]));
            for (int side = 0; side < 2; ++side) {
                Phase p;
                // Random starting phases stop the six saws of a chord from lining up into a sharp
                // edge.
                p.phase = rng.Unit();
                Svf f;
                // The sides are tuned 0.4% down and up, so the chord beats slowly and sounds wide.
                const float detune = side == 0 ? 0.996f : 1.004f;
                // The 0.8 s release runs on beneath the next chord's 0.45 s rise, so bars blend;
                // after the last bar it wraps into the first.
                for (int i = 0; i < int((seconds + 0.8f) * kRate); ++i) {
                    const float t = float(i) / kRate;
                    f.Run(Saw(p.Step(hz * detune)), cutoff, 0.7f);
                    Add(at + size_t(i), gain * 0.3f * f.lp * Trapezoid(t, 0.45f, seconds - 0.45f, 0.8f),
                        side == 0 ? -0.6f : 0.6f);
                }
            }
        }
    }
    void Pluck(size_t at, int note, float gain, float pan) {
        Phase a, b;
        const float hz = SemitoneToHz(float(note));
        for (int i = 0; i < int(0.5f * kRate); ++i) {
            const float t = float(i) / kRate;
            const float v = (0.7f * Triangle(a.Step(hz)) + 0.3f * Sine(b.Step(hz * 2))) * AttackDecay(t, 0.002f, 0.16f);
            Add(at + size_t(i), gain * v, pan);
        }
    }
    void Stab(size_t at, const Chord& chord, int root, float gain) {
        for (int k = 0; k < 3; ++k) {
            Phase p;
            Svf f;
            const float hz = SemitoneToHz(float(root + 12 + chord[size_t(k)]));
            for (int i = 0; i < int(0.2f * kRate); ++i) {
                const float t = float(i) / kRate;
                // The cutoff drops from 2900 Hz towards 300 Hz, so the stab starts bright and
                // closes quickly.
                f.Run(Saw(p.Step(hz)), 2600 * std::exp(-t / 0.1f) + 300, 1.0f);
                Add(at + size_t(i), gain * 0.4f * f.lp * AttackDecay(t, 0.003f, 0.07f), k == 0 ? -0.3f : k == 1 ? 0.0f : 0.3f);
            }
        }
    }

    std::vector<float> Finish() {
        // Overlapping notes can add up far beyond 1; tanh rounds those peaks off first, so that a
        // few of them do not decide the overall level in Normalise.
        for (float& v : buf) v = std::tanh(1.1f * v);
        Normalise(buf, 0.85f);
        return std::move(buf);
    }

private:
    size_t frames;
    std::vector<float> buf;
    Rng rng;
};

// Walks the song bar by bar and step by step, turning pattern characters into Track calls at the
// step's frame. The pad sounds once per bar, the other parts per step.
Clip Render(const Song& song) {
    // A step is a sixteenth note: at 132 bpm, 60 / 132 / 4 is about 0.114 s.
    const double stepSeconds = 60.0 / song.bpm / 4;
    const size_t stepsPerBar = 16;
    const size_t bars = song.chords.size();
    // Rounds from the start of the song instead of adding up rounded steps, so timing errors do
    // not accumulate and the end of the last bar falls on the buffer's length.
    const auto frameOf = [&](size_t step) { return size_t(std::llround(double(step) * stepSeconds * kRate)); };
    Track track(frameOf(bars * stepsPerBar), song.seed);
    // An empty pattern is all rests, and one shorter than a bar repeats within it.
    auto at = [](const std::string& pattern, size_t s) { return pattern.empty() ? '.' : pattern[s % pattern.size()]; };

    for (size_t bar = 0; bar < bars; ++bar) {
        const Chord& chord = song.chords[bar];
        const size_t first = bar * stepsPerBar;
        if (song.pad > 0) track.Pad(frameOf(first), float(stepSeconds * stepsPerBar), chord, song.root, song.padCutoff, song.pad);
        for (size_t s = 0; s < stepsPerBar; ++s) {
            const size_t f = frameOf(first + s);
            const char k = at(song.kick, s), sn = at(song.snare, s), h = at(song.hat, s);
            if (k != '.') track.Kick(f, k == 'x' ? 0.9f : 0.45f);
            if (sn != '.') track.Snare(f, sn == 'x' ? 0.6f : 0.25f);
            if (h != '.') track.Hat(f, h == 'x' ? 0.25f : 0.12f, (s % 2) ? 0.35f : -0.35f);
            if (const char b = at(song.bass, s); b >= '0' && b <= '2') {
                // In "0-------0---2---" the first note gets a length of 8. The search stops at the
                // bar line, so a note cannot be held into the next chord.
                size_t len = 1;  // a note holds until the next step that is not '-'
                while (s + len < stepsPerBar && at(song.bass, s + len) == '-') ++len;
                // Sounds for 90% of its steps to leave a gap, an octave below the root: with root
                // 57 and a minor chord, '2' plays 57 - 12 + 7 = 52.
                track.Bass(f, float(stepSeconds * double(len)) * 0.9f, song.root - 12 + chord[size_t(b - '0')],
                           song.bassCutoff, song.bassDrive, 0.55f);
            }
            // The second half of the bar plays an octave higher: with root 57 and a minor chord,
            // '1' is note 72 on step 2 and 84 on step 10.
            if (const char a = at(song.arp, s); a >= '0' && a <= '2')
                track.Pluck(f, song.root + 12 + chord[size_t(a - '0')] + (s >= 8 ? 12 : 0), 0.3f, (s % 4 < 2) ? -0.4f : 0.4f);
            if (at(song.stab, s) == 'x') track.Stab(f, chord, song.root, 0.6f);
        }
    }
    Clip c;
    c.name = song.name;
    c.channels = 2;
    c.samples = track.Finish();
    c.loops = true;
    c.music = true;
    return c;
}

// Chords relative to each key's tonic.
constexpr Chord kMinor{0, 3, 7}, kMajor{0, 4, 7};
// Moves a chord without changing its quality: Shift(kMajor, -4) is {-4, 0, 3}, which is F major
// when the root is A.
constexpr Chord Shift(Chord c, int by) { return {c[0] + by, c[1] + by, c[2] + by}; }

}  // namespace

// The last five values of a song are pad level, pad cutoff, bass cutoff, bass drive and seed.
// Eight chords make eight bars, about 22.9 s at 84 bpm.
void AppendMusic(std::vector<Clip>& out) {
    // The garage: slow and brooding in A minor.
    out.push_back(Render({"music_menu", 84, 57,
                          {kMinor, Shift(kMajor, -4), Shift(kMajor, 3), Shift(kMajor, -2), kMinor, Shift(kMajor, -4),
                           Shift(kMajor, -2), Shift(kMajor, -5)},
                          "x.......x.......", "....o.......o...", "..o...o...o...o.", "0-------0---2---",
                          "0.1.2.1.0.1.2.1.", "", 0.55f, 1100, 420, 1, 1}));
    // The first arena: four on the floor in E minor.
    out.push_back(Render({"music_arena_1", 132, 52,
                          {kMinor, kMinor, Shift(kMajor, -4), Shift(kMajor, -2), kMinor, kMinor, Shift(kMajor, -4),
                           Shift(kMajor, -5)},
                          "x...x...x...x...", "....x.......x...", "o.x.o.x.o.x.o.x.", "0.0.0.00.0.0.0.2",
                          "", "...x.....x..x...", 0.3f, 1600, 650, 2, 2}));
    // The second arena: faster and harder in D minor.
    out.push_back(Render({"music_arena_2", 146, 50,
                          {kMinor, Shift(kMajor, -4), Shift(kMajor, -2), Shift(kMajor, -5), kMinor, Shift(kMajor, -4),
                           Shift(kMajor, -2), Shift(kMajor, 7)},
                          "x..x..x.x..x..x.", "....x.......x..o", "xoxoxoxoxoxoxoxo", "0000000000000022",
                          "", "x.....x.....x...", 0.25f, 1800, 800, 3, 3}));
    // The third arena: heavy half time in C minor.
    out.push_back(Render({"music_arena_3", 112, 48,
                          {kMinor, kMinor, Shift(kMajor, -4), Shift(kMinor, 5), kMinor, Shift(kMajor, 3),
                           Shift(kMajor, -4), Shift(kMajor, -5)},
                          "x.........x.....", "........x.......", "x.o.x.o.x.o.x.o.", "0-----0-2-----1-",
                          "0..1..2..1..0..2", "", 0.45f, 900, 380, 2.5f, 4}));
}

}  // namespace sounds
