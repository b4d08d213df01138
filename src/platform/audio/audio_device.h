#pragma once
/// The audio output: SDL_mixer on SDL's audio device, with a pool of mixer channels for
/// one-shot sounds, a channel of its own for each voice (audio_voice.h), pausing of all
/// sound, and a recorder of the mixed output for tests and tools.
///
/// With no usable audio device (no sound server, a driver that does not exist, or
/// `enabled = false`) the device runs silently: it logs one information line and every call
/// on it and on its voices does nothing. One device can be open at a time in a program.
/// Everything here runs on the main thread.
///
/// Each clip is converted to the device's format the first time it plays and kept until the
/// device closes, so the device suits a fixed set of clips (the game's library), not an
/// endless stream of new ones.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/clip_stream.h"
#include "platform/audio/mix_capture.h"

namespace zo {

namespace detail {
class Mixer;
}

/// How to open the audio device.
struct AudioDeviceOptions {
    /// false opens nothing: a silent device (for a muted run).
    bool enabled = true;
    /// The SDL audio driver. Empty: SDL's choice (SDL_AUDIODRIVER, else the system's sound
    /// server). "dummy": mixes in real time and discards the sound (headless runs). "disk":
    /// mixes into `diskFile`; with `diskDelayMs` = 0 as fast as the machine can, which lets a
    /// test mix seconds of sound in milliseconds.
    std::string driver;
    std::string diskFile = "/dev/null";
    /// Pause between two buffers of the "disk" driver in ms; negative: paced like a sound card.
    std::int32_t diskDelayMs = -1;
    std::int32_t sampleRate = 48000;
    /// Frames per mixed buffer: latency against the risk of gaps.
    std::int32_t bufferFrames = 1024;
    /// Channels for overlapping one-shot sounds; when all are busy the oldest one is cut.
    std::int32_t oneShotChannels = 32;
    /// How streamed clips (the music) make their next pieces: on a thread each, or by
    /// MakeStreamsAhead() (where there are no threads).
    StreamMaking streamMaking = kDefaultStreamMaking;
    /// Opens the device at the first call that needs it (or at Open()) instead of at once:
    /// finding and opening a sound device can take longer than a first frame, which plays none.
    bool openLater = false;
};

class AudioDevice {
public:
    explicit AudioDevice(const AudioDeviceOptions& options = {});
    /// Stops all sound and closes the device. Voices that outlive it fall silent.
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Opens the device now, if it was made to open later and has not opened yet.
    void Open();
    /// Whether sound really plays (false: the silent device).
    bool IsOpen() const;
    /// The mixer's rate and channel count (0 when silent).
    std::int32_t SampleRate() const;
    std::int32_t Channels() const;

    /// Pauses all sound (a paused or minimised game) and resumes it where it stopped. While
    /// paused, a voice's Play is held until the resume, and one-shots are skipped (they would
    /// be stale by then), except on voices that ignore the pause (interface sounds).
    void SetPaused(bool paused);
    bool IsPaused() const;

    /// How many one-shots are sounding right now, over all voices.
    std::int32_t OneShotsPlaying() const;

    /// Streams made by pump (AudioDeviceOptions::streamMaking): makes a step of the pieces ahead
    /// of each streamed clip that plays, at most one piece each; with `spareTime` false (the
    /// frame used its time) only for a stream whose next piece is not made yet. The mixer never
    /// makes a piece: one still missing when it is due is replaced by silence until it is made.
    /// Whether any work was done. Does nothing for streams made on threads.
    bool MakeStreamsAhead(bool spareTime);
    /// Frames of silence played so far in place of stream pieces not made in time.
    std::int64_t StreamGapFrames() const;

    /// Frames the mixer has produced since the device opened.
    std::int64_t MixedFrames() const;
    /// Waits until the mixer has produced `frames` more frames than now; false on timeout
    /// or when silent.
    bool WaitForMixedFrames(std::int64_t frames, std::chrono::milliseconds timeout) const;

    /// Starts recording `frames` frames of the mixed output. A capture already running is
    /// dropped.
    void BeginCapture(std::int64_t frames, CaptureStart start = CaptureStart::Now);
    /// Waits until the capture is complete and returns it; nullopt on timeout, with no
    /// capture running, or when silent.
    std::optional<MixedAudio> EndCapture(std::chrono::milliseconds timeout);

private:
    friend class AudioVoice;
    detail::Mixer& Mixer_() const;

    AudioDeviceOptions _options;
    mutable std::shared_ptr<detail::Mixer> _mixer;
    bool _paused = false;  // asked for before the device opened
};

}  // namespace zo
