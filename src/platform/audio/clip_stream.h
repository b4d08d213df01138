#pragma once
/// Clips too long to keep whole (the music loops): their sound is made a piece at a time while
/// they play, each piece carrying on from the one before (the notes, echoes and reverb that ring
/// into it), so only the pieces about to play are ever in memory, whatever the clip's length.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/audio_clip.h"
#include "platform/core/portability.h"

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
    /// A maker at the top of the stream: its first piece is the opening's twin.
    std::unique_ptr<PieceMaker> FromTop() const;
    /// A maker that carries on after the first piece: it makes the first piece again (what rings
    /// out of it into the second) and drops it, which keeps no maker alive between plays.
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

/// How a cursor makes the pieces it hands out ahead of need.
enum class StreamMaking {
    /// A thread of the cursor's own makes the next piece while the one before plays.
    OnThread,
    /// Whoever owns the program's spare time calls Pump() (where there are no threads: the frame
    /// loop, between frames); a piece not made in time is never made where it is asked for.
    ByPump,
};

/// A thread of its own where there are threads; by pump where there are none (the browser).
inline constexpr StreamMaking kDefaultStreamMaking =
    kTaskLaunch == std::launch::async ? StreamMaking::OnThread : StreamMaking::ByPump;

/// Plays through a stream: hands out its pieces in order, keeping the next ones made ahead (one
/// on a thread; two by pump, which has only the time between frames). The first piece is the
/// stream's shared opening; each later one is made by Pump(), a step at a time, whichever thread
/// drives it.
class StreamCursor {
public:
    StreamCursor(std::shared_ptr<const ClipStream> stream, bool loop, StreamMaking making = kDefaultStreamMaking);
    /// Stops the piece being made at once.
    ~StreamCursor();
    StreamCursor(const StreamCursor&) = delete;
    StreamCursor& operator=(const StreamCursor&) = delete;

    StreamMaking Making() const { return _making; }

    /// The next piece to play, or nullptr when there is none to play now: once a stream that
    /// does not loop has played one pass (Ended()), or, by pump, while the next piece is not made
    /// yet (a later call gets it). On a thread it waits for a piece not made yet.
    std::shared_ptr<const AudioClip> Next();
    /// Whether a stream that does not loop has handed out its last piece.
    bool Ended() const;

    /// Does one step of the making ahead, if a step is due: a new maker at the top of the stream
    /// (it makes the opening again, for what rings out of it), or the next piece. At most one
    /// piece's work. False when nothing was due. One caller at a time (any thread).
    bool Pump();
    /// Whether no piece is made ahead of the one playing: by pump, the next one is due now.
    bool Starved() const;
    /// The pieces made so far, the opening and any made again included (for tests).
    std::int64_t PiecesMade() const { return _made.load(); }

private:
    bool MoreDue() const;  // under _lock
    void MakeOnThread();

    std::shared_ptr<const ClipStream> _stream;
    bool _loop;
    StreamMaking _making;
    std::size_t _ahead;  // pieces kept made ahead
    std::atomic<std::int64_t> _handedOut{0};
    std::atomic<std::int64_t> _made{0};
    mutable std::mutex _lock;  // guards _ready and _queued
    std::condition_variable _changed;
    std::deque<std::shared_ptr<const AudioClip>> _ready;
    std::int64_t _queued = 1;  // pieces of the stream made for the cursor: the opening, then _ready's
    std::mutex _pumping;       // one Pump at a time
    std::unique_ptr<PieceMaker> _maker;
    std::atomic<bool> _stop{false};
    std::thread _thread;  // OnThread only
};

}  // namespace zo
