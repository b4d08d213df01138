/*
 * Renders music in consecutive pieces whose notes may ring across the joins. RenderPiece mixes
 * each note that starts in the piece into the bus, whose index 0 is the piece's first frame. Take
 * then removes the piece's frames, leaving the tails at index 0, so a piece's notes must all be
 * added before its Take.
 */
#include "platform/audio/synth_piece.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/audio/synth_oscillator.h"

namespace zo::synth {

void RingingBus::Add(std::span<const float> sound, std::int64_t offset, float gain) {
    const auto end = static_cast<std::size_t>(offset) + sound.size();
    if (_ahead.size() < end) _ahead.resize(end, 0.0f);
    AddAt(_ahead, sound, offset, gain);
}

void RingingBus::Take(std::span<float> out) {
    const std::size_t held = std::min(out.size(), _ahead.size());
    std::copy_n(_ahead.begin(), held, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(held), out.end(), 0.0f);
    _ahead.erase(_ahead.begin(), _ahead.begin() + static_cast<std::ptrdiff_t>(held));
    _ahead.shrink_to_fit();  // between pieces only the tail is kept
}

void RenderPiece(RingingBus& bus, const SongGrid& grid, const PieceSpan& piece, std::span<const NoteEvent> notes,
                 const Instrument& instrument, float gain) {
    std::map<std::pair<float, std::int64_t>, Samples> cache;
    for (const NoteEvent& note : notes) {
        // The half-open range gives a note on step 16 to [16, 32), not [0, 16), so it sounds once.
        if (note.step < piece.firstStep || note.step >= piece.endStep) continue;
        const std::int64_t start = grid.FrameOf(note.step);
        const std::int64_t gate = grid.FrameOf(note.step + note.length) - start;
        // Velocity stays out of the key because it is applied as gain below, so louder and softer
        // repeats share samples.
        auto [it, inserted] = cache.try_emplace({note.note, gate});
        if (inserted) it->second = instrument(MidiToHz(note.note), gate);
        bus.Add(it->second, start - piece.start, gain * note.velocity);
    }
}

}  // namespace zo::synth
