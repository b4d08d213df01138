#include "platform/audio/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "platform/audio/clip_stream.h"
#include "platform/core/log.h"

namespace zo::detail {

namespace {

// SDL_mixer is one mixer per process.
std::atomic<bool> g_mixerInUse{false};
// The open mixer, for SDL_mixer's channel-finished callback (which carries no pointer).
std::atomic<Mixer*> g_openMixer{nullptr};

// Voice channels are added this many at a time, so that a run of new voices does not reallocate
// SDL_mixer's channels for each one.
constexpr int kVoiceChannelBatch = 8;

// MIX_MAX_VOLUME is 128, so a gain of 0.5 gives 64. The lower clamp matters as well: Mix_Volume
// takes a negative volume as a query and changes nothing.
int ToMixVolume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * static_cast<float>(MIX_MAX_VOLUME)));
}

// The disk driver announces itself on SDL's log at the critical level each time it opens;
// for a driver chosen on purpose that is noise. Drops audio-category lines while it lives.
class QuietSdlAudioLog {
public:
    // Remembers the current output function so that the destructor can restore it. SDL keeps
    // `this` as the callback's user data, so the object must stay where it is while installed.
    QuietSdlAudioLog() {
        SDL_LogGetOutputFunction(&_previous, &_previousData);
        SDL_LogSetOutputFunction(&Filter, this);
    }
    ~QuietSdlAudioLog() { SDL_LogSetOutputFunction(_previous, _previousData); }
    QuietSdlAudioLog(const QuietSdlAudioLog&) = delete;
    QuietSdlAudioLog& operator=(const QuietSdlAudioLog&) = delete;

private:
    static void SDLCALL Filter(void* self, int category, SDL_LogPriority priority, const char* message) {
        auto* quiet = static_cast<QuietSdlAudioLog*>(self);
        if (category != SDL_LOG_CATEGORY_AUDIO && quiet->_previous != nullptr)
            quiet->_previous(quiet->_previousData, category, priority, message);
    }
    SDL_LogOutputFunction _previous = nullptr;
    void* _previousData = nullptr;
};

}  // namespace

/// A clip in the device's format. SDL_mixer plays from our buffer (Mix_QuickLoad_RAW), so
/// the buffer (a converted copy, or the clip itself) lives exactly as long as the chunk.
struct Mixer::LoadedChunk {
    std::vector<Uint8> pcm;                 // the clip converted for the device, or empty
    std::shared_ptr<const AudioClip> clip;  // or the clip played as it is
    // Stays null for a clip that is empty or cannot be converted. The entry is cached all the
    // same, so the failure is not retried and logged at each play.
    Mix_Chunk* chunk = nullptr;
    LoadedChunk() = default;
    LoadedChunk(const LoadedChunk&) = delete;
    LoadedChunk& operator=(const LoadedChunk&) = delete;
    // The body runs before the members are destroyed, so the chunk is gone before the samples it
    // points to.
    ~LoadedChunk() {
        if (chunk != nullptr) Mix_FreeChunk(chunk);  // also halts channels still playing it
    }
};

/// A streamed clip playing on a channel: the piece playing, the one before it (freed one piece
/// later, once SDL_mixer surely has no use for it), and the cursor making the next.
struct Mixer::StreamPlay {
    StreamCursor cursor;
    std::unique_ptr<LoadedChunk> playing, previous;
    std::atomic<bool> ended{false};  // played through: nothing follows the last piece
    StreamPlay(std::shared_ptr<const ClipStream> stream, bool loop, StreamMaking making)
        : cursor(std::move(stream), loop, making) {}
};

Mixer::Mixer(const AudioDeviceOptions& options) {
    if (!options.enabled) {
        Log::Info("Audio: sound is off; running silently");
        return;
    }
    // The exchange both tests and claims the flag, so two devices cannot both get through. The
    // loser keeps _open false, and its destructor therefore leaves the winner's claim alone.
    if (g_mixerInUse.exchange(true)) {
        Log::Info("Audio: another audio device is already open; this one runs silently");
        return;
    }
    _open = Open(options);
    if (!_open) g_mixerInUse.store(false);
}

bool Mixer::Open(const AudioDeviceOptions& options) {
    const bool requestedDriver = !options.driver.empty();
    if (requestedDriver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, options.driver.c_str(), SDL_HINT_OVERRIDE);
    if (options.driver == "disk") {
        SDL_setenv("SDL_DISKAUDIOFILE", options.diskFile.c_str(), 1);
        // Unset, the driver waits one buffer's duration per buffer, like a sound card.
        const std::int32_t delay = options.diskDelayMs >= 0
                                       ? options.diskDelayMs
                                       : options.bufferFrames * 1000 / std::max(1, options.sampleRate);
        SDL_setenv("SDL_DISKAUDIODELAY", std::to_string(delay).c_str(), 1);
    }
    std::optional<QuietSdlAudioLog> quiet;
    if (options.driver == "disk") quiet.emplace();

    const bool wasInitialised = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    const bool initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (requestedDriver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!initialised) {
        Log::Info("Audio: no audio device ({0}); running silently", SDL_GetError());
        return false;
    }
    _ownsAudioSubsystem = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (wasInitialised && requestedDriver && (driver == nullptr || options.driver != driver))
        Log::Warning("Audio: SDL audio was already running on {0}; driver {1} not applied", driver ? driver : "none",
                     options.driver);

    // The mixer works in 16-bit samples; SDL converts to whatever the hardware wants.
    if (Mix_OpenAudioDevice(options.sampleRate, AUDIO_S16SYS, 2, options.bufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        Log::Info("Audio: no audio device ({0}); running silently", Mix_GetError());
        // The subsystem is left running until the mixer goes: quitting it waits out the driver's
        // device-watching thread (ALSA's sleeps in 100 ms steps), which would hold up the first
        // frame of a machine without sound.
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    _sampleRate = rate;
    _channelCount = channels;
    _oneShotChannels = std::max(1, options.oneShotChannels);
    _streamMaking = options.streamMaking;
    // 10 ms: a late piece starts at most that long after it is made.
    _silenceFrames = std::max(1, rate / 100);
    _silence = std::make_unique<LoadedChunk>();
    _silence->pcm.assign(static_cast<std::size_t>(_silenceFrames * channels) * sizeof(std::int16_t), 0);
    _silence->chunk = Mix_QuickLoad_RAW(_silence->pcm.data(), static_cast<Uint32>(_silence->pcm.size()));
    EnsureChannels(_oneShotChannels + kVoiceChannelBatch);
    // No line on success: a windowed run and its headless replay must log the same lines.
    Mix_SetPostMix(&PostMix, this);
    g_openMixer.store(this);
    Mix_ChannelFinished(&ChannelFinished);
    return true;
}

Mixer::~Mixer() {
    if (!_open) {
        if (_ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    std::unordered_map<int, std::shared_ptr<StreamPlay>> streams;
    {
        const std::lock_guard lock(_streamsLock);
        streams.swap(_streams);
    }
    Mix_HaltChannel(-1);
    Mix_ChannelFinished(nullptr);
    g_openMixer.store(nullptr);
    streams.clear();
    _chunks.clear();
    _silence.reset();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    if (_ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_mixerInUse.store(false);
}

// Runs on the audio thread after each mixed buffer. `length` is in bytes: 4096 bytes are 2048
// samples, or 1024 stereo frames.
void SDLCALL Mixer::PostMix(void* self, Uint8* stream, int length) {
    auto* mixer = static_cast<Mixer*>(self);
    const std::int64_t samples = length / static_cast<int>(sizeof(std::int16_t));
    mixer->_capture.Feed(reinterpret_cast<const std::int16_t*>(stream), samples);
    mixer->_mixedFrames.fetch_add(samples / std::max(1, mixer->_channelCount), std::memory_order_relaxed);
}

void Mixer::SyncWithAudioThread() {
    // Setting the hook takes SDL_mixer's audio lock, which the audio thread holds while it
    // mixes: re-installing the same hook waits out any call in progress.
    Mix_SetPostMix(&PostMix, this);
}

Mix_Chunk* Mixer::ChunkFor(const AudioClip& clip) {
    if (auto it = _chunks.find(clip.Id()); it != _chunks.end()) return it->second->chunk;
    Mix_Chunk* chunk = _chunks.emplace(clip.Id(), LoadChunk(clip)).first->second->chunk;
    return chunk;
}

std::unique_ptr<Mixer::LoadedChunk> Mixer::LoadChunk(const AudioClip& clip) {
    auto loaded = std::make_unique<LoadedChunk>();
    const std::span<const std::int16_t> source = clip.Pcm();
    const std::size_t sourceBytes = source.size_bytes();
    if (sourceBytes == 0) return loaded;  // nothing to play
    SDL_AudioCVT cvt;
    if (sourceBytes > static_cast<std::size_t>(INT32_MAX / 8) ||
        SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.Channels()), clip.SampleRate(), AUDIO_S16SYS,
                          static_cast<Uint8>(_channelCount), _sampleRate) < 0) {
        Log::Warning("Audio: clip {0} cannot be converted for the device ({1})", clip.Name(), SDL_GetError());
        return loaded;
    }
    // A clip already in the device's format plays from its own samples (the music, the largest
    // clips, usually are), kept alive while the chunk exists; any other is converted.
    const Uint8* pcm = nullptr;
    std::size_t bytes = sourceBytes;
    if (cvt.needed == 0 && (loaded->clip = clip.weak_from_this().lock())) {
        pcm = reinterpret_cast<const Uint8*>(source.data());
    } else {
        cvt.len = static_cast<int>(sourceBytes);
        loaded->pcm.resize(sourceBytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
        std::memcpy(loaded->pcm.data(), source.data(), sourceBytes);
        cvt.buf = loaded->pcm.data();
        if (cvt.needed != 0) {
            if (SDL_ConvertAudio(&cvt) != 0) {
                Log::Warning("Audio: clip {0} cannot be converted for the device ({1})", clip.Name(), SDL_GetError());
                return loaded;
            }
            bytes = static_cast<std::size_t>(cvt.len_cvt);
        }
        const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(_channelCount);
        bytes -= bytes % frameBytes;
        loaded->pcm.resize(bytes);
        loaded->pcm.shrink_to_fit();
        pcm = loaded->pcm.data();
    }
    // SDL_mixer only reads the samples of a chunk it did not allocate.
    if (bytes > 0) loaded->chunk = Mix_QuickLoad_RAW(const_cast<Uint8*>(pcm), static_cast<Uint32>(bytes));
    return loaded;
}

void Mixer::PlayStream(int c, const Voice& voice, const AudioClip& clip, bool loop) {
    auto play = std::make_shared<StreamPlay>(clip.Stream(), loop, _streamMaking);
    const std::shared_ptr<const AudioClip> first = play->cursor.Next();
    if (!first) return;
    play->playing = LoadChunk(*first);
    Mix_Chunk* chunk = play->playing->chunk;
    if (chunk == nullptr) return;
    {
        const std::lock_guard lock(_streamsLock);
        _streams[c] = play;
    }
    Channel& channel = _channels[static_cast<std::size_t>(c)];
    channel.stream = std::move(play);
    if (HeldByDevicePause(voice)) {
        channel.held = chunk;
        channel.heldLoops = 0;
        return;
    }
    Mix_Volume(c, ToMixVolume(voice.volume));
    Mix_PlayChannel(c, chunk, 0);
}

std::shared_ptr<Mixer::StreamPlay> Mixer::TakeStream(int channel) {
    _channels[static_cast<std::size_t>(channel)].stream.reset();
    const std::lock_guard lock(_streamsLock);
    auto it = _streams.find(channel);
    if (it == _streams.end()) return nullptr;
    std::shared_ptr<StreamPlay> play = std::move(it->second);
    _streams.erase(it);
    return play;
}

void Mixer::Halt(int channel) {
    const std::shared_ptr<StreamPlay> ended = TakeStream(channel);
    Mix_HaltChannel(channel);
}

void SDLCALL Mixer::ChannelFinished(int channel) {
    if (Mixer* mixer = g_openMixer.load()) mixer->ContinueStream(channel);
}

void Mixer::ContinueStream(int channel) {
    const std::lock_guard lock(_streamsLock);
    auto it = _streams.find(channel);
    if (it == _streams.end()) return;
    StreamPlay& play = *it->second;
    const std::shared_ptr<const AudioClip> next = play.cursor.Next();
    if (!next && !play.cursor.Ended() && _silence->chunk != nullptr) {
        // Made by pump, the next piece is late (the frames have had no time to spare for it):
        // silence for a moment, then another look. Making it here would hold up the mixing
        // (and, in a browser, the page) for as long as a piece takes, and glitch all the same.
        Mix_PlayChannel(channel, _silence->chunk, 0);
        _gapFrames.fetch_add(_silenceFrames, std::memory_order_relaxed);
        return;
    }
    std::unique_ptr<LoadedChunk> loaded = next ? LoadChunk(*next) : nullptr;
    if (!loaded || loaded->chunk == nullptr) {
        // The stream has played through (or its next piece cannot play): the channel stays
        // silent. Its pieces are freed on the main thread, when the voice next plays or stops.
        play.ended.store(true);
        return;
    }
    // Called from inside SDL_mixer's mixing: the new chunk goes on filling the same buffer,
    // from the sample after the last one of the piece that ended.
    Mix_PlayChannel(channel, loaded->chunk, 0);
    play.previous = std::move(play.playing);
    play.playing = std::move(loaded);
}

bool Mixer::MakeStreamsAhead(bool spareTime) {
    if (!_open || _streamMaking != StreamMaking::ByPump) return false;
    // The plays are held here while their pieces are made, without the lock the audio thread
    // takes: a play stopped meanwhile is let go afterwards.
    std::vector<std::shared_ptr<StreamPlay>> plays;
    {
        const std::lock_guard lock(_streamsLock);
        for (const auto& [channel, play] : _streams) plays.push_back(play);
    }
    bool worked = false;
    for (const std::shared_ptr<StreamPlay>& play : plays)
        if (spareTime || play->cursor.Starved()) worked = play->cursor.Pump() || worked;
    return worked;
}

// Only ever grows. New indices below _oneShotChannels belong to the pool and stay off the free
// list: growing from 40 to 48 with 32 one-shot channels frees 40 to 47 for voices.
void Mixer::EnsureChannels(int count) {
    if (static_cast<int>(_channels.size()) >= count) return;
    const int first = static_cast<int>(_channels.size());
    Mix_AllocateChannels(count);
    _channels.resize(static_cast<std::size_t>(count));
    for (int c = std::max(first, _oneShotChannels); c < count; ++c) _freeVoiceChannels.push_back(c);
}

Mixer::Voice* Mixer::FindVoice(std::uint32_t voice) {
    auto it = _voices.find(voice);
    return it == _voices.end() ? nullptr : &it->second;
}

const Mixer::Voice* Mixer::FindVoice(std::uint32_t voice) const {
    auto it = _voices.find(voice);
    return it == _voices.end() ? nullptr : &it->second;
}

// A silent mixer answers 0, an id that is never given to a voice, so later calls with it find
// nothing and return.
std::uint32_t Mixer::AddVoice() {
    if (!_open) return 0;
    if (_freeVoiceChannels.empty()) EnsureChannels(static_cast<int>(_channels.size()) + kVoiceChannelBatch);
    // Lowest free channel first, which keeps the channel table compact.
    auto lowest = std::min_element(_freeVoiceChannels.begin(), _freeVoiceChannels.end());
    const int channel = *lowest;
    _freeVoiceChannels.erase(lowest);
    std::uint32_t id = _nextVoice++;
    if (id == 0) id = _nextVoice++;  // 0 means "no voice"; the counter is unsigned and wraps
    _voices.emplace(id, Voice{channel});
    _channels[static_cast<std::size_t>(channel)] = Channel{id};
    return id;
}

// Stop silences the voice's channels while they still carry its id. `found` points into _voices,
// so the erase has to come last.
void Mixer::RemoveVoice(std::uint32_t voice) {
    const Voice* found = FindVoice(voice);
    if (found == nullptr) return;
    Stop(voice);
    _channels[static_cast<std::size_t>(found->channel)] = Channel{};
    _freeVoiceChannels.push_back(found->channel);
    for (int c = 0; c < _oneShotChannels; ++c)
        if (_channels[static_cast<std::size_t>(c)].owner == voice) _channels[static_cast<std::size_t>(c)].owner = 0;
    _voices.erase(voice);
}

void Mixer::SetVolume(std::uint32_t voice, float volume) {
    Voice* found = FindVoice(voice);
    if (found == nullptr) return;
    found->volume = volume;
    Mix_Volume(found->channel, ToMixVolume(volume));
    // A one-shot keeps its own scale: at voice volume 0.5 and scale 0.5 it plays at 0.25, a mix
    // volume of 32.
    for (int c = 0; c < _oneShotChannels; ++c) {
        const Channel& channel = _channels[static_cast<std::size_t>(c)];
        if (channel.owner == voice) Mix_Volume(c, ToMixVolume(volume * channel.scale));
    }
}

// The two reasons to pause are kept apart, and the channel resumes only when neither holds. A
// voice paused by its owner thus stays paused when the device resumes.
void Mixer::ApplyPause(int channel) {
    Channel& state = _channels[static_cast<std::size_t>(channel)];
    if (state.pausedByVoice || state.pausedByDevice)
        Mix_Pause(channel);
    else
        Mix_Resume(channel);
}

void Mixer::Play(std::uint32_t voice, const AudioClip& clip, bool loop) {
    Voice* found = FindVoice(voice);
    if (found == nullptr) return;
    // Restarts the voice's own clip; its one-shots play on.
    StopClip(voice);
    if (clip.Stream()) {
        PlayStream(found->channel, *found, clip, loop);
        return;
    }
    Channel& channel = _channels[static_cast<std::size_t>(found->channel)];
    Mix_Chunk* chunk = ChunkFor(clip);
    if (chunk == nullptr) return;
    const int loops = loop ? -1 : 0;
    if (HeldByDevicePause(*found)) {
        channel.held = chunk;
        channel.heldLoops = loops;
        return;
    }
    Mix_Volume(found->channel, ToMixVolume(found->volume));
    Mix_PlayChannel(found->channel, chunk, loops);
}

void Mixer::StopClip(std::uint32_t voice) {
    const Voice* found = FindVoice(voice);
    if (found == nullptr) return;
    Halt(found->channel);
    _channels[static_cast<std::size_t>(found->channel)] = Channel{voice};
}

void Mixer::Stop(std::uint32_t voice) {
    const Voice* found = FindVoice(voice);
    if (found == nullptr) return;
    for (int c = 0; c < static_cast<int>(_channels.size()); ++c) {
        Channel& channel = _channels[static_cast<std::size_t>(c)];
        if (channel.owner != voice) continue;
        Halt(c);
        channel.held = nullptr;
        channel.pausedByVoice = false;
        channel.pausedByDevice = false;
    }
}

void Mixer::SetVoicePaused(std::uint32_t voice, bool paused) {
    const Voice* found = FindVoice(voice);
    if (found == nullptr) return;
    for (int c = 0; c < static_cast<int>(_channels.size()); ++c) {
        Channel& channel = _channels[static_cast<std::size_t>(c)];
        if (channel.owner != voice) continue;
        // A held clip is not on the mixer yet, so pausing just marks it, and unpausing starts it
        // unless the device pause still holds it. Otherwise only busy channels are marked as
        // paused.
        if (channel.held != nullptr) {
            channel.pausedByVoice = paused;
            StartHeld(c, *found);
        } else if (!paused || Mix_Playing(c) != 0) {
            channel.pausedByVoice = paused;
            ApplyPause(c);
        }
    }
}

// Called on each change that could release a held clip, so it checks every reason to wait itself.
// Clearing `held` afterwards makes the clip start only once.
void Mixer::StartHeld(int c, const Voice& owner) {
    Channel& channel = _channels[static_cast<std::size_t>(c)];
    if (channel.held == nullptr || channel.pausedByVoice || HeldByDevicePause(owner)) return;
    Mix_Volume(c, ToMixVolume(owner.volume));
    Mix_PlayChannel(c, channel.held, channel.heldLoops);
    channel.held = nullptr;
}

bool Mixer::IsPlaying(std::uint32_t voice) const {
    const Voice* found = FindVoice(voice);
    if (found == nullptr) return false;
    const Channel& channel = _channels[static_cast<std::size_t>(found->channel)];
    if (channel.pausedByVoice) return false;
    // Between two pieces of a stream the channel is briefly idle, but the clip plays on.
    if (channel.stream && !channel.stream->ended.load()) return true;
    return channel.held != nullptr || Mix_Playing(found->channel) != 0;
}

// Takes the first idle channel, else the one with the lowest start number: among starts 7, 3 and 9
// the second is cut.
int Mixer::ClaimOneShotChannel() {
    int oldest = 0;
    for (int c = 0; c < _oneShotChannels; ++c) {
        if (Mix_Playing(c) == 0) return c;
        if (_channels[static_cast<std::size_t>(c)].started < _channels[static_cast<std::size_t>(oldest)].started)
            oldest = c;
    }
    // Every channel is busy: cut the one-shot that has played longest, the one the ear
    // misses least.
    Mix_HaltChannel(oldest);
    return oldest;
}

void Mixer::PlayOneShot(std::uint32_t voice, const AudioClip& clip, float scale) {
    const Voice* found = FindVoice(voice);
    if (found == nullptr || HeldByDevicePause(*found)) return;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (chunk == nullptr) return;
    // Claimed only once a chunk exists, so a clip that cannot play never cuts off another sound.
    const int c = ClaimOneShotChannel();
    const float clamped = std::clamp(scale, 0.0f, 1.0f);
    // Replaces the previous sound's whole record. The scale is kept for SetVolume, the start
    // number for choosing the oldest.
    _channels[static_cast<std::size_t>(c)] = Channel{voice, true, clamped, _nextStart++};
    Mix_Volume(c, ToMixVolume(found->volume * clamped));
    Mix_PlayChannel(c, chunk, 0);
}

std::int32_t Mixer::OneShotsPlaying(std::uint32_t voice) const {
    if (!_open) return 0;
    std::int32_t count = 0;
    for (int c = 0; c < _oneShotChannels; ++c)
        if ((voice == 0 || _channels[static_cast<std::size_t>(c)].owner == voice) && Mix_Playing(c) != 0) ++count;
    return count;
}

void Mixer::SetIgnorePause(std::uint32_t voice, bool ignore) {
    Voice* found = FindVoice(voice);
    if (found == nullptr || found->ignorePause == ignore) return;
    found->ignorePause = ignore;
    if (!_paused) return;
    // The device is paused: this voice's sounds join or leave the pause now.
    for (int c = 0; c < static_cast<int>(_channels.size()); ++c) {
        Channel& channel = _channels[static_cast<std::size_t>(c)];
        if (channel.owner != voice) continue;
        // Comes after ignorePause is updated: a voice that now ignores the pause gets its held
        // clip started, while for one that joins the pause the clip goes on waiting.
        StartHeld(c, *found);
        if (Mix_Playing(c) == 0) continue;
        channel.pausedByDevice = !ignore;
        ApplyPause(c);
    }
}

void Mixer::SetPaused(bool paused) {
    if (!_open || paused == _paused) return;
    // Set before the loop, because StartHeld checks the device pause and would otherwise keep
    // holding clips on a resume.
    _paused = paused;
    for (int c = 0; c < static_cast<int>(_channels.size()); ++c) {
        Channel& channel = _channels[static_cast<std::size_t>(c)];
        const Voice* owner = FindVoice(channel.owner);
        if (paused) {
            if (owner == nullptr || owner->ignorePause || Mix_Playing(c) == 0) continue;
            channel.pausedByDevice = true;
            ApplyPause(c);
        } else {
            if (channel.pausedByDevice) {
                channel.pausedByDevice = false;
                ApplyPause(c);
            }
            if (owner != nullptr) StartHeld(c, *owner);
        }
    }
}

void Mixer::BeginCapture(std::int64_t frames, CaptureStart start) {
    if (!_open) return;
    // Stop, wait, then arm: the wait lets a feed in progress on the audio thread finish before the
    // capture is set up again.
    _capture.Stop();
    SyncWithAudioThread();
    _capture.Arm(frames, _channelCount, start);
}

std::optional<MixedAudio> Mixer::EndCapture(std::chrono::milliseconds timeout) {
    if (!_open) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!_capture.Full() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Checked once more after the loop, so a capture that filled during the last sleep still
    // counts although the deadline has passed.
    const bool full = _capture.Full();
    _capture.Stop();
    SyncWithAudioThread();
    // Taken only after the wait, when the audio thread has finished feeding; on a timeout the
    // partial recording is discarded.
    std::vector<float> samples = _capture.Take();
    if (!full) return std::nullopt;
    return MixedAudio{_sampleRate, _channelCount, std::move(samples)};
}

}  // namespace zo::detail
