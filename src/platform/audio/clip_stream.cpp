#include "platform/audio/clip_stream.h"

#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/portability.h"

namespace zo {

ClipStream::ClipStream(std::int64_t framesPerPass, std::int32_t piecesPerPass, Start start)
    : _frames(framesPerPass), _pieces(piecesPerPass), _start(std::move(start)) {
    if (framesPerPass <= 0 || piecesPerPass <= 0 || !_start)
        throw std::invalid_argument("ClipStream: a stream needs frames, pieces and a maker");
}

void ClipStream::Prepare() const {
    std::call_once(_prepared, [this] {
        const std::atomic<bool> never{false};
        _opening = std::make_shared<const AudioClip>(_start()->Next(never));
    });
}

std::shared_ptr<const AudioClip> ClipStream::Opening() const {
    Prepare();
    return _opening;
}

std::unique_ptr<PieceMaker> ClipStream::AfterOpening(const std::atomic<bool>& stop) const {
    std::unique_ptr<PieceMaker> maker = _start();
    maker->Next(stop);
    return maker;
}

std::unique_ptr<PieceMaker> ClipStream::AfterOpening() const {
    const std::atomic<bool> never{false};
    return AfterOpening(never);
}

AudioClip ClipStream::Whole(const std::string& name, std::int32_t passes) const {
    const std::shared_ptr<const AudioClip> opening = Opening();
    std::unique_ptr<PieceMaker> maker = AfterOpening();
    const std::atomic<bool> never{false};
    const std::int32_t channels = opening->Channels();
    std::vector<float> samples = opening->Samples();
    for (std::int64_t piece = 1; piece < static_cast<std::int64_t>(_pieces) * passes; ++piece) {
        const std::vector<float> next = maker->Next(never).Samples();
        samples.insert(samples.end(), next.begin(), next.end());
    }
    return AudioClip(name, opening->SampleRate(), channels, samples);
}

StreamCursor::StreamCursor(std::shared_ptr<const ClipStream> stream, bool loop)
    : _stream(std::move(stream)), _loop(loop) {}

StreamCursor::~StreamCursor() {
    _stop.store(true);
    // A piece being made on a thread ends early; one deferred (no threads) is never made.
    if (_ahead.valid() && _ahead.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) _ahead.wait();
}

void StreamCursor::MakeAhead() {
    if (!_loop && _handedOut >= _stream->Pieces()) return;
    _ahead = std::async(kTaskLaunch, [this] {
        if (!_maker) _maker = _stream->AfterOpening(_stop);
        return _maker->Next(_stop);
    });
}

std::shared_ptr<const AudioClip> StreamCursor::Next() {
    if (!_loop && _handedOut >= _stream->Pieces()) return nullptr;
    std::shared_ptr<const AudioClip> piece;
    if (_handedOut == 0) {
        piece = _stream->Opening();
    } else {
        piece = std::make_shared<const AudioClip>(_ahead.get());
    }
    ++_handedOut;
    MakeAhead();
    return piece;
}

}  // namespace zo
