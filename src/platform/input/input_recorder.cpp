/*
 * Turns input events into lines of scenario text and writes them to a file that the recorder owns
 * from Open until Finish closes it. Record passes each event through ScenarioLine and skips those
 * that give no text. A failed write does not stop the recording: it clears _ok for good, and
 * Finish returns that result. A null _file marks the recording as closed, which turns later writes
 * into no-ops.
 */
#include "platform/input/input_recorder.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "platform/core/file_text.h"
#include "platform/core/world.h"

namespace zo {

namespace {
// Shortest text that reads back as the same float.
std::string Number(float v) { return fmt::format("{}", v); }

std::string_view PhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Canceled:
            return "canceled";
        case TouchPhase::Stationary:
            break;
    }
    return "";
}
}  // namespace

std::string ScenarioLine(std::int64_t frame, const InputEvent& e) {
    const std::string at = "frame " + std::to_string(frame) + " ";
    switch (e.kind) {
        case InputEvent::Kind::KeyDown:
            return at + "key down " + e.name;
        case InputEvent::Kind::KeyUp:
            return at + "key up " + e.name;
        case InputEvent::Kind::Axis:
            return at + "axis " + e.name + " " + Number(e.value);
        case InputEvent::Kind::Touch:
            if (e.phase == TouchPhase::Stationary) return {};
            return at + "touch " + std::to_string(e.fingerId) + " " + std::string(PhaseName(e.phase)) + " " +
                   Number(e.position.x) + " " + Number(e.position.y);
        case InputEvent::Kind::Click:
            return at + "click " + e.name;
        case InputEvent::Kind::Hover:
        case InputEvent::Kind::HoverEnd:
        case InputEvent::Kind::Wheel:
            return {};
    }
    return {};
}

std::unique_ptr<InputRecorder> InputRecorder::Open(const std::string& path, std::string* error) {
    std::string why;
    std::FILE* file = OpenFileForWriting(path, "wb", why);
    if (!file) {
        if (error) *error = "cannot write the recording " + path + ": " + why;
        return nullptr;
    }
    // The constructor is private, which rules out make_unique.
    auto recorder = std::unique_ptr<InputRecorder>(new InputRecorder(file, path));
    recorder->Write_(
        "# Input recorded by zeltaorvo --record; replay with --headless --scenario FILE and the same --seed.");
    return recorder;
}

InputRecorder::~InputRecorder() { Finish(_lastFrame); }

void InputRecorder::Write_(const std::string& line) {
    if (!_file) return;
    if (std::fputs(line.c_str(), _file) < 0 || std::fputc('\n', _file) == EOF) _ok = false;
}

void InputRecorder::Record(std::int64_t frame, const ScreenInfo& screen, std::span<const InputEvent> events) {
    if (!_file) return;
    // Kept up to date even for frames without events, so the destructor's quit falls on the last
    // frame run, not the last one with input.
    _lastFrame = frame;
    bool wrote = false;
    for (const InputEvent& e : events) {
        const std::string line = ScenarioLine(frame, e);
        if (line.empty()) continue;
        // The size is written only ahead of an event that is itself written, and only when it
        // changed; a resize without recorded input leaves no line.
        if (screen.width != _width || screen.height != _height) {
            _width = screen.width;
            _height = screen.height;
            Write_("screen " + std::to_string(_width) + " " + std::to_string(_height));
        }
        Write_(line);
        wrote = true;
    }
    // A crash later loses at most the frame in progress.
    if (wrote && std::fflush(_file) != 0) _ok = false;
}

void InputRecorder::RecordFocus(std::int64_t frame, bool hasFocus) {
    Write_("frame " + std::to_string(frame) + (hasFocus ? " focus gained" : " focus lost"));
}

bool InputRecorder::Finish(std::int64_t frame) {
    if (!_file) return _ok;
    Write_("frame " + std::to_string(frame) + " quit");
    // Buffered text may reach the disk only here, so a failed close counts as a failed write.
    // Clearing _file then makes the destructor's Finish harmless after an explicit one.
    if (std::fclose(_file) != 0) _ok = false;
    _file = nullptr;
    return _ok;
}

}  // namespace zo
