/*
 * Turns notes placed in steps into audio mixed into a loop. Hits makes note events from text,
 * FrameOf maps steps to frames, and RenderPart synthesises and mixes the events.
 */
#include "platform/audio/synth_sequencer.h"

#include <cmath>
#include <map>
#include <utility>

#include "platform/audio/synth_oscillator.h"

namespace zo::synth {

std::int64_t SongGrid::FrameOf(float step) const {
    // Each position is rounded from the start of the loop, so rounding errors do not add up. At
    // 120 bpm and 48000 Hz a step is 0.125 s, or 6000 frames.
    return std::llround(static_cast<double>(step) * StepSeconds() * sampleRate);
}

void RenderPart(std::span<float> loop, const SongGrid& grid, std::span<const NoteEvent> notes,
                const Instrument& instrument, float gain) {
    // Notes recur (a drum hit, a bass note, an arpeggio tone): synthesise each pitch and
    // length once, then mix the copy wherever it plays.
    std::map<std::pair<float, std::int64_t>, Samples> cache;
    for (const NoteEvent& note : notes) {
        const std::int64_t start = grid.FrameOf(note.step);
        // The difference of two rounded positions makes a note end exactly on the frame where the
        // next step begins.
        const std::int64_t gate = grid.FrameOf(note.step + note.length) - start;
        // Velocity is not in the key because it is applied while mixing, so loud and soft hits
        // share one copy.
        auto [it, inserted] = cache.try_emplace({note.note, gate});
        if (inserted) it->second = instrument(MidiToHz(note.note), gate);
        AddWrapped(loop, it->second, start, gain * note.velocity);
    }
}

std::vector<NoteEvent> Hits(std::string_view pattern, std::int32_t firstStep, std::int32_t steps, float note) {
    std::vector<NoteEvent> hits;
    if (pattern.empty()) return hits;
    for (std::int32_t step = 0; step < steps; ++step) {
        float velocity = 0.0f;
        // The modulo repeats the pattern: four characters over 16 steps play four times.
        switch (pattern[static_cast<std::size_t>(step) % pattern.size()]) {
            case 'X':
                velocity = 1.0f;
                break;
            case 'x':
                velocity = 0.7f;
                break;
            case 'o':
                velocity = 0.4f;
                break;
            default:
                // Continues the for loop, so a rest adds no event.
                continue;
        }
        hits.push_back({static_cast<float>(firstStep + step), 1.0f, note, velocity});
    }
    return hits;
}

}  // namespace zo::synth
