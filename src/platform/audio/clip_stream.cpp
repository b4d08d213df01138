/*
 * Splits a long clip into an opening shared by every play and later pieces made afresh for each
 * one. A cursor hands out the opening first; meanwhile Pump, driven by the cursor's own thread or
 * by a caller, brings a private maker past the opening and then queues what follows. Next takes
 * pieces from that queue. One mutex guards it, and a push or a pop notifies the other side.
 */
#include "platform/audio/clip_stream.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace zo {

ClipStream::ClipStream(std::int64_t framesPerPass, std::int32_t piecesPerPass, Start start)
    : _frames(framesPerPass), _pieces(piecesPerPass), _start(std::move(start)) {
    // Tests the member, because `start` has already been moved from.
    if (framesPerPass <= 0 || piecesPerPass <= 0 || !_start)
        throw std::invalid_argument("ClipStream: a stream needs frames, pieces and a maker");
}

void ClipStream::Prepare() const {
    // If the maker throws, the flag stays unset and the next call tries again.
    std::call_once(_prepared, [this] {
        const std::atomic<bool> never{false};
        _opening = std::make_shared<const AudioClip>(_start()->Next(never));
    });
}

std::shared_ptr<const AudioClip> ClipStream::Opening() const {
    Prepare();
    return _opening;
}

std::unique_ptr<PieceMaker> ClipStream::FromTop() const { return _start(); }

std::unique_ptr<PieceMaker> ClipStream::AfterOpening() const {
    const std::atomic<bool> never{false};
    std::unique_ptr<PieceMaker> maker = FromTop();
    maker->Next(never);
    return maker;
}

AudioClip ClipStream::Whole(const std::string& name, std::int32_t passes) const {
    const std::shared_ptr<const AudioClip> opening = Opening();
    std::unique_ptr<PieceMaker> maker = AfterOpening();
    const std::atomic<bool> never{false};
    const std::int32_t channels = opening->Channels();
    std::vector<float> samples = opening->Samples();
    // Starts at 1 because the opening is piece 0: with 4 pieces and 2 passes, 7 more are made.
    for (std::int64_t piece = 1; piece < static_cast<std::int64_t>(_pieces) * passes; ++piece) {
        const std::vector<float> next = maker->Next(never).Samples();
        samples.insert(samples.end(), next.begin(), next.end());
    }
    return AudioClip(name, opening->SampleRate(), channels, samples);
}

StreamCursor::StreamCursor(std::shared_ptr<const ClipStream> stream, bool loop, StreamMaking making)
    : _stream(std::move(stream)), _loop(loop), _making(making), _ahead(making == StreamMaking::OnThread ? 1 : 2) {
    // Started in the body, once the members the thread reads are initialised.
    if (_making == StreamMaking::OnThread) _thread = std::thread([this] { MakeOnThread(); });
}

StreamCursor::~StreamCursor() {
    {
        // Set under the lock, so a waiter cannot test the flag, miss the notification and then
        // sleep on.
        const std::lock_guard lock(_lock);
        _stop.store(true);
    }
    _changed.notify_all();
    // A piece being made ends early, at its next part.
    if (_thread.joinable()) _thread.join();
}

// `_queued` starts at 1 for the opening, so a stream of 3 pieces that does not loop queues only 2.
bool StreamCursor::MoreDue() const {
    return !_stop.load() && _ready.size() < _ahead && (_loop || _queued < _stream->Pieces());
}

void StreamCursor::MakeOnThread() {
    for (;;) {
        {
            std::unique_lock lock(_lock);
            _changed.wait(lock, [this] { return _stop.load() || MoreDue(); });
            if (_stop.load()) return;
        }
        Pump();
    }
}

bool StreamCursor::Pump() {
    const std::lock_guard pumping(_pumping);
    {
        const std::lock_guard lock(_lock);
        if (!MoreDue()) return false;
    }
    if (!_maker) {
        // A step of its own: by pump the opening made again and the second piece would be two
        // pieces' work in one frame.
        _maker = _stream->FromTop();
        _maker->Next(_stop);
        ++_made;
        return true;
    }
    // Made outside `_lock`, so Next and Starved are not held up while the sound is synthesised.
    auto piece = std::make_shared<const AudioClip>(_maker->Next(_stop));
    // A stop may have cut this piece short, so it is not queued.
    if (_stop.load()) return false;
    ++_made;
    {
        const std::lock_guard lock(_lock);
        _ready.push_back(std::move(piece));
        ++_queued;
    }
    _changed.notify_all();
    return true;
}

std::shared_ptr<const AudioClip> StreamCursor::Next() {
    if (Ended()) return nullptr;
    if (_handedOut.load() == 0) {
        ++_handedOut;
        return _stream->Opening();
    }
    std::shared_ptr<const AudioClip> piece;
    {
        std::unique_lock lock(_lock);
        if (_making == StreamMaking::OnThread) _changed.wait(lock, [this] { return _stop.load() || !_ready.empty(); });
        if (_ready.empty()) return nullptr;
        piece = std::move(_ready.front());
        _ready.pop_front();
    }
    ++_handedOut;
    _changed.notify_all();  // room for the next one
    return piece;
}

bool StreamCursor::Ended() const { return !_loop && _handedOut.load() >= _stream->Pieces(); }

// Asks for an empty queue, where MoreDue asks for one below `_ahead`: by pump, one ready piece is
// not starved.
bool StreamCursor::Starved() const {
    const std::lock_guard lock(_lock);
    return _ready.empty() && (_loop || _queued < _stream->Pieces());
}

}  // namespace zo
