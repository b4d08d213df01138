#pragma once
/// Writes the input of a run as a scenario file (--record FILE): every key change, touch, axis
/// value and click on the frame it reached the input facility, with the play field's size, and a
/// closing "quit" on the last frame. Replayed headless with the same seed, the file gives the same
/// game: the facility rebuilds the same touches and axes from the same events.
///
/// Positions are written in pixels of the recorded play field ("screen W H" lines); a replay on
/// a play field of another size scales them, which is exact when the sizes differ by a power of
/// two and otherwise close. Mouse hovering only lights buttons up and is not written.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "platform/input/input_system.h"

namespace zo {

class InputRecorder : public InputSink {
public:
    /// Creates (or truncates) the file. Nothing on failure, with `error` set to one line.
    static std::unique_ptr<InputRecorder> Open(const std::string& path, std::string* error);
    /// Writes the closing quit on the last frame recorded and closes the file.
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    void Record(std::int64_t frame, const ScreenInfo& screen, std::span<const InputEvent> events) override;
    /// The window's focus changed; the game hears of it in `frame` (the next one).
    void RecordFocus(std::int64_t frame, bool hasFocus);
    /// Writes the closing quit now (at `frame`) and closes the file; later calls do nothing.
    /// False when the file could not be written completely.
    bool Finish(std::int64_t frame);
    /// Whether every write so far succeeded.
    bool Ok() const { return _ok; }

private:
    explicit InputRecorder(std::FILE* file, std::string path) : _file(file), _path(std::move(path)) {}
    void Write_(const std::string& line);

    std::FILE* _file;
    std::string _path;
    std::int64_t _lastFrame = 0;
    std::int32_t _width = 0, _height = 0;
    bool _ok = true;
};

/// The scenario line of one event at `frame` (without the newline); empty for events that are
/// not recorded (hovering).
std::string ScenarioLine(std::int64_t frame, const InputEvent& event);

}  // namespace zo
