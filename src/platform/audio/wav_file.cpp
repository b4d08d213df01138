/*
 * Assembles the complete WAV image in memory, so its sizes are known before anything reaches the
 * disk, then writes it in one go. The helpers append to one byte vector, so the order of the calls
 * is the file layout.
 */
#include "platform/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/audio/clip_stream.h"
#include "platform/core/log.h"

namespace zo {

namespace {

// WAV is little-endian whatever the machine.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool WriteWav(const std::string& path, const AudioClip& clip) {
    if (clip.Stream()) return WriteWav(path, clip.Stream()->Whole(clip.Name()));
    const auto channels = static_cast<std::uint32_t>(clip.Channels());
    const auto rate = static_cast<std::uint32_t>(clip.SampleRate());
    const auto dataBytes = static_cast<std::uint32_t>(clip.Pcm().size() * 2);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    PutTag(bytes, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 + dataBytes - 8.
    Put32(bytes, 36 + dataBytes);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    Put32(bytes, 16);
    Put16(bytes, 1);  // PCM
    Put16(bytes, channels);
    Put32(bytes, rate);
    Put32(bytes, rate * channels * 2);
    Put16(bytes, channels * 2);
    Put16(bytes, 16);
    PutTag(bytes, "data");
    Put32(bytes, dataBytes);
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
    for (const std::int16_t s : clip.Pcm()) Put16(bytes, static_cast<std::uint16_t>(s));

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    // Flushing here brings out errors of buffered data; the closing deleter's result is dropped,
    // so a full disk could otherwise pass as success.
    const bool written =
        file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() && std::fflush(file.get()) == 0;
    if (!written) Log::Warning("Audio: cannot write {0}", path);
    return written;
}

}  // namespace zo
