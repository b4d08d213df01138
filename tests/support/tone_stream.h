#pragma once
/// A small streamed clip for tests: a stereo 750 Hz tone made in pieces of `pieceFrames` frames
/// (any length, so that the joins fall anywhere in the mixer's buffers), continuous across
/// them, left and right in opposite phase. Sample `frame` of a pass is ToneStreamSample(frame).
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_stream.h"

namespace zo::test {

inline float ToneStreamSample(std::int64_t frame, std::int32_t rate = 48000) {
    return 0.5f * std::sin(6.283185307f * 750.0f * static_cast<float>(frame % rate) / static_cast<float>(rate));
}

class TonePieces final : public PieceMaker {
public:
    TonePieces(std::int64_t pieceFrames, std::int32_t pieces, std::int32_t rate)
        : _pieceFrames(pieceFrames), _pieces(pieces), _rate(rate) {}
    AudioClip Next(const std::atomic<bool>&) override {
        std::vector<float> samples;
        for (std::int64_t i = 0; i < _pieceFrames; ++i) {
            const float s = ToneStreamSample(_next * _pieceFrames + i, _rate);
            samples.push_back(s);
            samples.push_back(-s);
        }
        _next = (_next + 1) % _pieces;
        return AudioClip("tone_stream", _rate, 2, samples);
    }

private:
    std::int64_t _pieceFrames;
    std::int32_t _pieces;
    std::int32_t _rate;
    std::int64_t _next = 0;
};

inline std::shared_ptr<const AudioClip> ToneStream(std::int64_t pieceFrames, std::int32_t pieces,
                                                   std::int32_t rate = 48000) {
    auto stream = std::make_shared<const ClipStream>(
        pieceFrames * pieces, pieces, [=] { return std::make_unique<TonePieces>(pieceFrames, pieces, rate); });
    return std::make_shared<const AudioClip>(std::move(stream), "tone_stream", rate, 2);
}

}  // namespace zo::test
