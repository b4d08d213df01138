#pragma once
/// A clip of sound in memory: 16-bit samples, mono or interleaved stereo, at a sample rate.
/// Clips are made from float samples (what synthesis works in) and only played from then on, so
/// they keep the device's sample format: half the memory of floats, and the mixer can play a clip
/// of the device's rate and channels straight from it. Clips are immutable once made and are
/// shared by `std::shared_ptr<const AudioClip>`. A clip too long to keep whole (music) holds no
/// samples but a stream that makes them a piece at a time while it plays (clip_stream.h).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zo {

class ClipStream;

class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    /// `samples` holds `channels` interleaved values per frame (1 or 2 channels), nominally in
    /// -1..1 (beyond it they are clipped). Throws std::invalid_argument for a rate <= 0, another
    /// channel count, or a sample count that is not a whole number of frames.
    AudioClip(std::string name, std::int32_t sampleRate, std::int32_t channels, const std::vector<float>& samples);
    /// A stereo clip from its two channels, interleaved as it is stored (no float copy of the
    /// whole). Throws std::invalid_argument for a rate <= 0 or channels of different lengths.
    AudioClip(std::string name, std::int32_t sampleRate, std::span<const float> left, std::span<const float> right);
    /// A streamed clip of `channels` channels: its sound is made by `stream` as it plays. Throws
    /// std::invalid_argument as above, or for no stream.
    AudioClip(std::shared_ptr<const ClipStream> stream, std::string name, std::int32_t sampleRate,
              std::int32_t channels);

    const std::string& Name() const { return _name; }
    std::int32_t SampleRate() const { return _sampleRate; }
    std::int32_t Channels() const { return _channels; }
    /// Number of frames (one sample per channel each); of one pass for a streamed clip.
    std::int64_t Frames() const;
    /// Length in seconds.
    float Length() const { return static_cast<float>(Frames()) / static_cast<float>(_sampleRate); }
    /// The interleaved samples as stored, full scale at ±32767 (none for a streamed clip).
    std::span<const std::int16_t> Pcm() const { return _pcm; }
    /// The interleaved samples in -1..1 (a copy, for measuring; one pass of a streamed clip).
    std::vector<float> Samples() const;
    /// The samples of one channel in -1..1, de-interleaved (a copy; one pass of a streamed clip).
    std::vector<float> Channel(std::int32_t channel) const;
    /// What makes a streamed clip's sound, or nullptr for a clip of stored samples.
    const std::shared_ptr<const ClipStream>& Stream() const { return _stream; }
    /// Identifies the clip's contents for caches (copies share it); never 0.
    std::uint64_t Id() const { return _id; }

    /// Other takes of the same sound (a little higher or lower), for a sound that repeats so often
    /// that one take would drone: players of the clip may pick among the clip and these.
    const std::vector<std::shared_ptr<const AudioClip>>& Takes() const { return _takes; }
    void AddTake(std::shared_ptr<const AudioClip> take) { _takes.push_back(std::move(take)); }

private:
    std::string _name;
    std::int32_t _sampleRate;
    std::int32_t _channels;
    std::vector<std::int16_t> _pcm;
    std::shared_ptr<const ClipStream> _stream;
    std::vector<std::shared_ptr<const AudioClip>> _takes;
    std::uint64_t _id;
};

/// Loudness of a block of samples.
struct Loudness {
    float rms = 0.0f;   ///< root mean square
    float peak = 0.0f;  ///< largest absolute value
};

/// Measures the loudness of `samples` (all channels together). Empty input measures 0.
Loudness MeasureLoudness(std::span<const float> samples);

}  // namespace zo
