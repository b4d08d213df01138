#pragma once
/// Clips too long to keep whole (the music loops): their sound is made a piece at a time while
/// they play, each piece carrying on from the one before (the notes, echoes and reverb that ring
/// into it), so only the pieces about to play are ever in memory, whatever the clip's length.
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include "platform/audio/audio_clip.h"

namespace zo {

/// Makes a stream's pieces in order, from the first to the last and round to the first again,
/// for ever: what rings past the last piece sounds at the start of the next pass.
class PieceMaker {
public:
    virtual ~PieceMaker() = default;
    /// The next piece, or an empty clip once `stop` is set (checked between the piece's parts).
    virtual AudioClip Next(const std::atomic<bool>& stop) = 0;
};

/// What a streamed clip is made of: the length of one pass, how many pieces it is made in, and
/// how a maker starts from the top. The first piece is made once (Prepare) and shared by every
/// play, so a play starts without waiting; what follows it is made afresh for each play.
class ClipStream {
public:
    using Start = std::function<std::unique_ptr<PieceMaker>()>;
    ClipStream(std::int64_t framesPerPass, std::int32_t piecesPerPass, Start start);

    std::int64_t Frames() const { return _frames; }
    std::int32_t Pieces() const { return _pieces; }

    /// Makes the first piece if it is not made yet (any thread; others wait for it).
    void Prepare() const;
    /// The first piece (prepared if need be).
    std::shared_ptr<const AudioClip> Opening() const;
    /// A maker that carries on after the first piece: it makes the first piece again (what rings
    /// out of it into the second) and drops it, which keeps no maker alive between plays.
    std::unique_ptr<PieceMaker> AfterOpening(const std::atomic<bool>& stop) const;
    std::unique_ptr<PieceMaker> AfterOpening() const;

    /// `passes` passes joined into one clip called `name`, to listen to or measure whole.
    AudioClip Whole(const std::string& name, std::int32_t passes = 1) const;

private:
    std::int64_t _frames;
    std::int32_t _pieces;
    Start _start;
    mutable std::once_flag _prepared;
    mutable std::shared_ptr<const AudioClip> _opening;
};

/// Plays through a stream: hands out its pieces in order, making each next one on a thread of
/// its own while the one before plays (where there are no threads, when it is asked for).
class StreamCursor {
public:
    StreamCursor(std::shared_ptr<const ClipStream> stream, bool loop);
    /// Stops the piece being made at once.
    ~StreamCursor();
    StreamCursor(const StreamCursor&) = delete;
    StreamCursor& operator=(const StreamCursor&) = delete;

    /// The next piece to play (waiting for it if it is not made yet), or nullptr once a stream
    /// that does not loop has played one pass.
    std::shared_ptr<const AudioClip> Next();

private:
    void MakeAhead();

    std::shared_ptr<const ClipStream> _stream;
    bool _loop;
    std::int64_t _handedOut = 0;         // pieces
    std::unique_ptr<PieceMaker> _maker;  // made with the second piece, on the thread that makes it
    std::future<AudioClip> _ahead;
    std::atomic<bool> _stop{false};
};

}  // namespace zo
