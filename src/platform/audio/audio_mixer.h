#pragma once
/// The state behind AudioDevice and AudioVoice: SDL_mixer's channels and who owns them, the
/// clips converted to the device's format, and the pauses. Not part of the public surface:
/// voices hold it weakly so that they fall silent once the device is gone.
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/mix_capture.h"

namespace zo::detail {

class Mixer {
public:
    explicit Mixer(const AudioDeviceOptions& options);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    bool IsOpen() const { return _open; }
    std::int32_t SampleRate() const { return _sampleRate; }
    std::int32_t Channels() const { return _channelCount; }

    /// A new voice with a channel of its own; 0 when silent.
    std::uint32_t AddVoice();
    /// Stops the voice's sounds and frees its channel.
    void RemoveVoice(std::uint32_t voice);
    void SetVolume(std::uint32_t voice, float volume);
    void SetIgnorePause(std::uint32_t voice, bool ignore);
    void Play(std::uint32_t voice, const AudioClip& clip, bool loop);
    /// Stops the voice's clip and its one-shots.
    void Stop(std::uint32_t voice);
    /// Stops the voice's clip only.
    void StopClip(std::uint32_t voice);
    void SetVoicePaused(std::uint32_t voice, bool paused);
    bool IsPlaying(std::uint32_t voice) const;
    void PlayOneShot(std::uint32_t voice, const AudioClip& clip, float scale);
    /// One-shots sounding for `voice`, or for all voices when `voice` is 0.
    std::int32_t OneShotsPlaying(std::uint32_t voice) const;

    void SetPaused(bool paused);
    bool IsPaused() const { return _paused; }

    std::int64_t MixedFrames() const { return _mixedFrames.load(std::memory_order_relaxed); }
    bool MakeStreamsAhead(bool spareTime);
    std::int64_t StreamGapFrames() const { return _gapFrames.load(std::memory_order_relaxed); }
    void BeginCapture(std::int64_t frames, CaptureStart start);
    std::optional<MixedAudio> EndCapture(std::chrono::milliseconds timeout);

private:
    struct LoadedChunk;
    struct StreamPlay;
    struct Voice {
        int channel = -1;
        float volume = 1.0f;
        bool ignorePause = false;
    };
    struct Channel {
        std::uint32_t owner = 0;
        bool oneShot = false;
        float scale = 1.0f;
        std::uint64_t started = 0;  // when it began, to find the oldest one-shot
        bool pausedByVoice = false;
        bool pausedByDevice = false;
        Mix_Chunk* held = nullptr;  // a Play waiting for the device's resume
        int heldLoops = 0;
        std::shared_ptr<StreamPlay> stream = nullptr;  // the streamed clip it plays, if any
    };

    bool Open(const AudioDeviceOptions& options);
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    /// The clip in the device's format, or a LoadedChunk without a chunk if it cannot play.
    std::unique_ptr<LoadedChunk> LoadChunk(const AudioClip& clip);
    /// Starts a streamed clip's first piece on `channel` (or holds it, like Play); the pieces after
    /// it follow from the audio thread as each one ends.
    void PlayStream(int channel, const Voice& voice, const AudioClip& clip, bool loop);
    /// Ends the stream on `channel`, if any, before the channel is halted: halting it must not
    /// start its next piece. The caller destroys what this returns once the channel is halted.
    std::shared_ptr<StreamPlay> TakeStream(int channel);
    /// Halts `channel` and ends its stream.
    void Halt(int channel);
    /// On the audio thread, as a channel's chunk ends: plays the next piece of its stream.
    void ContinueStream(int channel);
    static void SDLCALL ChannelFinished(int channel);
    void EnsureChannels(int count);
    int ClaimOneShotChannel();
    void ApplyPause(int channel);
    /// Starts a Play held back by the device's pause once nothing holds it any more.
    void StartHeld(int channel, const Voice& owner);
    bool HeldByDevicePause(const Voice& voice) const { return _paused && !voice.ignorePause; }
    Voice* FindVoice(std::uint32_t voice);
    const Voice* FindVoice(std::uint32_t voice) const;
    /// Returns once the audio thread is not inside the post-mix hook; from then on it sees
    /// every change made before the call.
    void SyncWithAudioThread();
    static void SDLCALL PostMix(void* self, Uint8* stream, int length);

    bool _open = false;
    bool _ownsAudioSubsystem = false;
    std::int32_t _sampleRate = 0;
    std::int32_t _channelCount = 0;
    int _oneShotChannels = 0;
    bool _paused = false;
    StreamMaking _streamMaking = kDefaultStreamMaking;
    // What a stream plays while its next piece is late: a short stretch of silence.
    std::unique_ptr<LoadedChunk> _silence;
    std::int64_t _silenceFrames = 0;
    std::atomic<std::int64_t> _gapFrames{0};
    std::uint32_t _nextVoice = 1;
    std::uint64_t _nextStart = 1;
    std::unordered_map<std::uint32_t, Voice> _voices;
    std::vector<Channel> _channels;
    std::vector<int> _freeVoiceChannels;
    std::unordered_map<std::uint64_t, std::unique_ptr<LoadedChunk>> _chunks;
    // Streams by channel. The audio thread reaches them under SDL_mixer's lock and then this
    // one; so the main thread never calls SDL_mixer while it holds this one.
    std::mutex _streamsLock;
    std::unordered_map<int, std::shared_ptr<StreamPlay>> _streams;
    MixCapture _capture;
    std::atomic<std::int64_t> _mixedFrames{0};
};

}  // namespace zo::detail
