#pragma once
/// The recipes of the game's clips, one function a clip, each synthesising its clip at
/// `sampleRate`. ClipLibrary (clip_library.h) is the way in; these are its parts.
#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_stream.h"
#include "platform/audio/synth_buffer.h"

namespace zo::clips {

AudioClip Laser(float sampleRate);                       ///< the player's shot: a bright falling "pew"
AudioClip LaserAt(float sampleRate, float pitchFactor);  ///< the same shot, its pitch times `pitchFactor`
AudioClip EnemyLaser(float sampleRate);                  ///< an enemy's shot: lower, buzzing, wobbling
AudioClip Hurt(float sampleRate);                        ///< a ship hit: a crunchy thud
AudioClip ExplosionSmall(float sampleRate);              ///< a small ship blowing up
AudioClip ExplosionLarge(float sampleRate);              ///< a big ship blowing up, with debris and a tail
AudioClip Coin(float sampleRate);                        ///< a coin picked up: two bright notes
AudioClip Heal(float sampleRate);                        ///< health restored: a soft rising chime
AudioClip GunUpgrade(float sampleRate);                  ///< guns upgraded: a fast rising power-up
AudioClip Shield(float sampleRate);                      ///< shield up: a swelling shimmer
AudioClip Click(float sampleRate);                       ///< an interface button pressed: a soft tick
AudioClip MusicMain(float sampleRate);                   ///< the main screen's loop: calm, spacey (stereo)
AudioClip MusicGame(float sampleRate);                   ///< the game's loop: driving, energetic (stereo)

/// The steps (16 a bar) each piece of the music is made of. Where the pieces are made between
/// frames (no threads) they are one step, short enough that making one fits beside a frame even
/// on a slow phone: a sixteenth of the menu's slow bar (a quarter of a second) and of the game's
/// (0.12 s). Elsewhere half a bar and a bar (about 2 s), which costs the thread less. Either way
/// it is the same music.
inline constexpr bool kMusicMadeBetweenFrames = kDefaultStreamMaking == StreamMaking::ByPump;
inline constexpr std::int32_t kMainStepsPerPiece = kMusicMadeBetweenFrames ? 1 : 8;
inline constexpr std::int32_t kGameStepsPerPiece = kMusicMadeBetweenFrames ? 1 : 16;
/// The music loops made in pieces of `stepsPerPiece` steps (1, 2, 4, 8 or 16; else throws
/// std::invalid_argument).
AudioClip MusicMain(float sampleRate, std::int32_t stepsPerPiece);
AudioClip MusicGame(float sampleRate, std::int32_t stepsPerPiece);

/// Finishes a sound effect: a fade-in short enough to keep the attack but remove the click
/// of a wave starting mid-swing, a fade-out that lands the last sample on zero, and the level
/// scaled to `peak`.
AudioClip FinishEffect(const char* name, synth::Samples samples, float sampleRate, float peak);

}  // namespace zo::clips
