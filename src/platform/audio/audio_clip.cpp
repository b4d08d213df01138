/*
 * Turns float sound into stored 16-bit samples and back, and measures loudness. The stereo and
 * streamed constructors both go through the first one, which checks the rate and channel count and
 * takes a fresh id; they pass it no samples and fill in their own part afterwards. From then on
 * the presence of a stream decides where frames, samples and single channels come from: the
 * stream, or the stored samples.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "platform/audio/clip_stream.h"

namespace zo {

namespace {

// Starts at 1, which leaves 0 unused; atomic, so clips made on different threads still get
// different ids.
std::atomic<std::uint64_t> g_nextClipId{1};

// Clamps before scaling, so 1.5 is stored as 32767 and -1 as -32767; -32768 is never produced.
std::int16_t ToPcm(float sample) {
    return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

std::vector<std::int16_t> ToPcm(const std::vector<float>& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) { return ToPcm(s); });
    return pcm;
}

std::vector<std::int16_t> ToPcm(std::span<const float> left, std::span<const float> right) {
    std::vector<std::int16_t> pcm(left.size() + right.size());
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
        pcm[2 * i] = ToPcm(left[i]);
        pcm[2 * i + 1] = ToPcm(right[i]);
    }
    return pcm;
}

float ToFloat(std::int16_t sample) { return static_cast<float>(sample) / 32767.0f; }

}  // namespace

AudioClip::AudioClip(std::string name, std::int32_t sampleRate, std::int32_t channels,
                     const std::vector<float>& samples)
    : _name(std::move(name)),
      _sampleRate(sampleRate),
      _channels(channels),
      _pcm(ToPcm(samples)),
      _id(g_nextClipId.fetch_add(1)) {
    // The checks use _name because the parameter has already been moved from.
    if (sampleRate <= 0) throw std::invalid_argument("AudioClip " + _name + ": sample rate must be positive");
    if (channels != 1 && channels != 2) throw std::invalid_argument("AudioClip " + _name + ": 1 or 2 channels");
    // Must follow the channel check, since a count of 0 would divide by zero here. Five samples in
    // two channels leave one over and throw.
    if (_pcm.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("AudioClip " + _name + ": samples are not whole frames");
}

AudioClip::AudioClip(std::string name, std::int32_t sampleRate, std::span<const float> left,
                     std::span<const float> right)
    : AudioClip(std::move(name), sampleRate, 2, std::vector<float>{}) {
    // The delegated constructor saw only an empty vector, so unequal lengths have to be caught
    // here.
    if (left.size() != right.size())
        throw std::invalid_argument("AudioClip " + _name + ": channels of different lengths");
    _pcm = ToPcm(left, right);
}

AudioClip::AudioClip(std::shared_ptr<const ClipStream> stream, std::string name, std::int32_t sampleRate,
                     std::int32_t channels)
    : AudioClip(std::move(name), sampleRate, channels, std::vector<float>{}) {
    if (!stream) throw std::invalid_argument("AudioClip " + _name + ": a streamed clip needs its stream");
    _stream = std::move(stream);
}

std::int64_t AudioClip::Frames() const {
    if (_stream) return _stream->Frames();
    return static_cast<std::int64_t>(_pcm.size()) / _channels;
}

std::vector<float> AudioClip::Samples() const {
    if (_stream) return _stream->Whole(_name).Samples();
    std::vector<float> out(_pcm.size());
    std::transform(_pcm.begin(), _pcm.end(), out.begin(), ToFloat);
    return out;
}

std::vector<float> AudioClip::Channel(std::int32_t channel) const {
    if (channel < 0 || channel >= _channels) throw std::out_of_range("AudioClip " + _name + ": no such channel");
    if (_stream) return _stream->Whole(_name).Channel(channel);
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(Frames()));
    // Starts at the channel's offset and steps one frame at a time: channel 1 of a stereo clip
    // reads values 1, 3, 5.
    for (std::size_t i = static_cast<std::size_t>(channel); i < _pcm.size(); i += static_cast<std::size_t>(_channels))
        out.push_back(ToFloat(_pcm[i]));
    return out;
}

Loudness MeasureLoudness(std::span<const float> samples) {
    if (samples.empty()) return {};
    // Summed in double so that small squares are not lost in a long block. For 0.6 and -0.8 the
    // squares add up to 1.0, giving an rms of about 0.707 and a peak of 0.8.
    double sum = 0.0;
    float peak = 0.0f;
    for (float s : samples) {
        sum += static_cast<double>(s) * s;
        peak = std::max(peak, std::fabs(s));
    }
    return {static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size()))), peak};
}

}  // namespace zo
