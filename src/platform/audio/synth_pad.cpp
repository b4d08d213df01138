/*
 * Mixes three-note chords of six detuned saws into stereo buffers. The constructor fixes each
 * voice's increment and the total length. Each AddNext call then resumes where the last one
 * stopped, because phases, envelope, filter state and _at stay in the object. AddChords advances a
 * list of such chords; PadChord runs one to its end in a single call.
 */
#include "platform/audio/synth_pad.h"

#include <algorithm>
#include <cmath>

namespace zo::synth {

PadNotes::PadNotes(const std::array<float, 3>& notes, std::int64_t gateFrames, const PadSound& sound, float sampleRate)
    // Voices start at different phases, as free-running oscillators would.
    : _voices{Oscillator(0.0f), Oscillator(0.31f), Oscillator(0.67f),
              Oscillator(0.5f), Oscillator(0.13f), Oscillator(0.89f)},
      _amp(sound.envelope, sampleRate),
      _filtered(sound.lowPassHz > 0.0f),
      _l1(_filtered ? sound.lowPassHz : 1.0f, sampleRate),
      _l2(_l1),
      _r1(_l1),
      _r2(_l1),
      _gate(gateFrames),
      _frames(gateFrames + static_cast<std::int64_t>(sound.envelope.release * sampleRate)) {
    // Note 69 at detune 1.004 gives about 438.2 Hz on the left and 441.8 Hz on the right.
    for (std::size_t n = 0; n < notes.size(); ++n) {
        _left[n] = MidiToHz(notes[n]) / sound.detune / sampleRate;
        _right[n] = MidiToHz(notes[n]) * sound.detune / sampleRate;
    }
}

void PadNotes::AddNext(std::span<float> left, std::span<float> right) {
    // With 100 frames remaining and a 256-frame buffer this gives 100; an ended chord gives 0 and
    // adds nothing.
    const auto count =
        static_cast<std::size_t>(std::clamp<std::int64_t>(_frames - _at, 0, static_cast<std::int64_t>(left.size())));
    for (std::size_t i = 0; i < count; ++i, ++_at) {
        // _at rises by one per frame across calls, so this matches once, even when the gate falls
        // in a later stretch.
        if (_at == _gate) _amp.NoteOff();
        const float level = _amp.Next();
        float l = _voices[0].Saw(_left[0]) + _voices[1].Saw(_left[1]) + _voices[2].Saw(_left[2]);
        float r = _voices[3].Saw(_right[0]) + _voices[4].Saw(_right[1]) + _voices[5].Saw(_right[2]);
        if (_filtered) {
            l = _l2.Process(_l1.Process(l));
            r = _r2.Process(_r1.Process(r));
        }
        left[i] += level * l;
        right[i] += level * r;
    }
}

void AddChords(std::vector<PadNotes>& chords, Stereo& out) {
    for (PadNotes& chord : chords) chord.AddNext(out.left, out.right);
    // Erasing after mixing lets a chord that ends within this stretch still contribute its last
    // frames.
    std::erase_if(chords, [](const PadNotes& chord) { return chord.Ended(); });
}

Stereo PadChord(const std::array<float, 3>& notes, std::int64_t gateFrames, const PadSound& sound, float sampleRate) {
    PadNotes chord(notes, gateFrames, sound, sampleRate);
    Stereo out(chord.Frames());
    chord.AddNext(out.left, out.right);
    return out;
}

}  // namespace zo::synth
