/*
 * Reduces the world to one hash at each new whole second of game time, and writes it to a trace,
 * compares it with an earlier trace, or both. The constructor prepares both files, EndFrame does
 * the work during the run, and Finish settles what only the end can show: a failed close or
 * expected seconds that never came. Comparison stops at the first difference, while writing goes
 * on.
 */
#include "app/StateTrace.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "game/enemies/QX_Enemy.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Reflection.h"
#include "platform/runtime/physics/Rigidbody.h"

namespace {

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    }
    void Add(float f) { Bytes(&f, sizeof f); }
    void Add(bool b) { Bytes(&b, sizeof b); }
    void Add(rt::Vec3 v) { Add(v.x), Add(v.y), Add(v.z); }
    void Add(rt::Quat q) { Add(q.x), Add(q.y), Add(q.z), Add(q.w); }
};

}  // namespace

// Adding, dropping or reordering a value here changes the hashes, so traces written before such a
// change no longer verify.
uint64_t WorldStateHash(rt::Engine& engine) {
    Hasher h;
    for (rt::Rigidbody* body : engine.FindObjectsOfType<rt::Rigidbody>()) {
        h.Add(body->position());
        h.Add(body->rotation());
        h.Add(body->velocity());
        h.Add(body->angularVelocity());
    }
    for (QX_Enemy* z : engine.FindObjectsOfType<QX_Enemy>(true)) {
        h.Add(z->transform().position());
        h.Add(z->transform().rotation());
        h.Add(z->hp);
        h.Add(z->hasDied());
        h.Add(z->isDown());
        h.Add(z->isAttacking());
    }
    return h.h;
}

std::vector<TraceLine> ReadStateTrace(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw rt::ContentError(file.string() + ": cannot read the trace");
    std::vector<TraceLine> lines;
    std::string text;
    // Skipped lines are counted too, so that an error names the line as an editor shows it.
    for (int number = 1; std::getline(in, text); ++number) {
        if (text.empty() || text.front() == '#') continue;
        TraceLine line;
        const char* p = text.data();
        const char* end = p + text.size();
        auto [afterSecond, e1] = std::from_chars(p, end, line.second);
        const bool spaced = e1 == std::errc() && afterSecond < end && *afterSecond == ' ';
        // The hash must run to the end of the line: "12 ff" gives second 12 and hash 255, while a
        // trailing blank is refused.
        auto [afterHash, e2] = spaced ? std::from_chars(afterSecond + 1, end, line.hash, 16)
                                      : std::from_chars_result{afterSecond, std::errc::invalid_argument};
        const bool later = lines.empty() || line.second > lines.back().second;
        if (!spaced || e2 != std::errc() || afterHash != end || line.second < 1 || !later)
            throw rt::ContentError(file.string() + ":" + std::to_string(number) +
                                   ": expected \"<second> <hash in hex>\" with seconds rising from 1");
        lines.push_back(line);
    }
    return lines;
}

StateTrace::StateTrace(rt::Engine& e, const std::filesystem::path& write, const std::filesystem::path& verify)
    : engine(e), verifyFile(verify) {
    // Read before the output is truncated, so one path given for both still compares with the old
    // content.
    if (!verify.empty()) expected = ReadStateTrace(verify);
    if (!write.empty()) {
        writeFile = write;
        out.open(write, std::ios::trunc);
        if (out) out << "# deadaxle state trace: second, world state hash\n" << std::flush;
        // A full disk refuses the first line already: said before the run.
        if (!out) throw rt::ContentError(write.string() + ": cannot write the trace: " + std::strerror(errno));
    }
}

void StateTrace::EndFrame() {
    const long long second = static_cast<long long>(engine.time().time);
    // Second 0 is never hashed. A frame that jumps from 1.9 to 3.1 yields second 3 only, leaving a
    // gap at 2.
    if (second <= lastSecond) return;
    lastSecond = second;
    const uint64_t hash = WorldStateHash(engine);
    if (out.is_open() && !writeFailed) {
        out << second << ' ' << std::hex << hash << std::dec << '\n' << std::flush;
        if (!out) WriteFailed();
    }
    if (verifyFile.empty() || differs()) return;
    if (nextExpected >= expected.size()) {
        Differ(second, "the run goes on past the end of the trace");
        return;
    }
    const TraceLine& want = expected[nextExpected++];
    // The smaller number is the second one side lacks: expecting 2 at second 3, or 3 at second 2,
    // both report 2.
    if (want.second != second) Differ(std::min(want.second, second), "a second is missing");
    else if (want.hash != hash) Differ(second, "the world's state differs");
}

void StateTrace::WriteFailed() {
    writeFailed = true;
    rt::log::Error("Cannot write the trace to {}: {}", writeFile.string(), std::strerror(errno));
}

bool StateTrace::Finish() {
    if (out.is_open()) {
        out.close();
        // Closing flushes what is still buffered, so a write can fail as late as here; an earlier
        // failure is not logged again.
        if (!out && !writeFailed) WriteFailed();
    }
    if (!verifyFile.empty() && !differs()) {
        if (nextExpected < expected.size()) Differ(expected[nextExpected].second, "the run ended before it");
        else rt::log::Info("Trace verified: {} seconds match {}", expected.size(), verifyFile.string());
    }
    return !differs();
}

// Callers check differs() first, which keeps the stored second the first one.
void StateTrace::Differ(long long second, const char* what) {
    firstDifference = second;
    rt::log::Error("Trace differs from {} at second {}: {}", verifyFile.string(), second, what);
}
