/*
 * Turns a buffer of interleaved float samples into a finished sound file, either 16-bit WAV or Ogg
 * Vorbis. The WAV path computes its whole header from the buffer's size and then streams the
 * samples through the little-endian helpers. The Ogg path sets up the encoder, writes the header
 * packets, and lets EncodeSamples push the audio through libvorbis into Ogg pages. One page object
 * is shared between that loop and the functor that writes it out. Both paths test the output
 * stream again at the end, since a failed write leaves it in a failed state.
 */
#include "tools/sounds/SoundFile.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace sounds {

namespace {

// Low byte first whatever the host's byte order, as WAV requires: 0x1234 is written as 34 12.
void Put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    out.write(b, 2);
}
void Put32(std::ofstream& out, uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    out.write(b, 4);
}

}  // namespace

bool WriteWav(const std::filesystem::path& file, int sampleRate, int channels, const std::vector<float>& samples,
              std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    // Counts the samples of all channels at two bytes each: one second of stereo at 44100 is 88200
    // floats, so 176400 bytes.
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // The size of all that follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the
    // data chunk's header, then the data.
    Put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // Length of the format fields below: 2 + 2 + 4 + 4 + 2 + 2.
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, uint16_t(channels));
    Put32(out, uint32_t(sampleRate));
    Put32(out, uint32_t(sampleRate * channels * 2));
    Put16(out, uint16_t(channels * 2));
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    // Clamping first keeps the scaled value inside int16_t. 1 becomes 32767, 0.5 becomes 16384,
    // and -1 becomes -32767, stored as 01 80.
    for (float s : samples) Put16(out, uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// Feeds the samples to the encoder a chunk at a time and writes every page it
// makes, the end-of-stream page last.
template <typename WritePage>
void EncodeSamples(vorbis_dsp_state& vd, vorbis_block& vb, ogg_stream_state& os, const std::vector<float>& samples,
                   int channels, WritePage& writePage) {
    // An alias of the writer's page, so whatever libogg puts in it is what writePage() sends to
    // the file.
    ogg_page& og = writePage.page;
    ogg_packet op;
    const size_t frames = samples.size() / size_t(channels);
    const size_t chunk = 1024;
    bool eos = false;
    // Ends through eos, not through start: 2500 frames go in as 1024, 1024 and 452, and a last
    // round with n == 0 closes the stream.
    for (size_t start = 0; !eos;) {
        const size_t n = std::min(chunk, frames - start);
        if (n == 0) {
            // Zero frames tells the encoder that the input is over, so it can mark its last packet
            // as the end of the stream.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            // The encoder wants one array per channel, so the samples are separated here: in
            // stereo, frame 3 of channel 1 comes from samples[7].
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = std::clamp(samples[(start + i) * size_t(channels) + size_t(c)], -1.0f, 1.0f);
            vorbis_analysis_wrote(&vd, int(n));
            start += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here because the bitrate manager hands them out in the loop
            // below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    writePage();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // Everything is flushed once the end-of-stream page is out.
            while (ogg_stream_flush(&os, &og) != 0) {
                writePage();
                if (ogg_page_eos(&og)) eos = true;
            }
            // Set even if no page carried the end mark; otherwise n would stay 0 and the loop
            // would not finish.
            eos = true;
        }
    }
}

bool WriteOgg(const std::filesystem::path& file, int sampleRate, int channels, const std::vector<float>& samples,
              float quality, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, sampleRate, quality) != 0) {
        vorbis_info_clear(&vi);
        error = "the Vorbis encoder refused the format";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "deadaxle_sounds");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x44417865);  // fixed serial: reproducible files

    // Writes `page` to the file when called.
    struct PageWriter {
        std::ofstream& out;
        ogg_page page{};
        void operator()() {
            // The header and body pointers refer to memory of the stream state, so the page is
            // written before the next libogg call can reuse it.
            out.write(reinterpret_cast<const char*>(page.header), page.header_len);
            out.write(reinterpret_cast<const char*>(page.body), page.body_len);
        }
    } writePage{out};
    ogg_page& og = writePage.page;
    {
        ogg_packet header, comments, codebooks;
        // Decoders expect these three packets first and in this order. The flush after them makes
        // the audio start on a page of its own.
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        while (ogg_stream_flush(&os, &og) != 0) writePage();
    }
    EncodeSamples(vd, vb, os, samples, channels, writePage);
    // Torn down in reverse order of setup; the encoder state refers to vi, so vi goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace sounds
