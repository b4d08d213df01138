#pragma once
/// The drawing target: a real window with SDL's GPU renderer (falling back to its software
/// renderer), or, headless, SDL's software renderer on an offscreen picture of a given size.
/// Both go through the same Draw2D, so a headless screenshot shows what a player sees.
///
/// The play field keeps its portrait shape in a window of any shape; the rest of the window is a
/// bar colour. Window pixels are the renderer's output pixels (on a high-DPI screen there can be
/// more of them than window coordinates in SDL's events; EventToWindowPixel converts).
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/math.h"
#include "platform/render/draw2d.h"
#include "platform/render/image.h"
#include "platform/render/letterbox.h"

namespace zo {

struct DisplaySettings {
    std::string title = "Zelta Orvo";
    /// Window size in window coordinates (shrunk to fit a smaller screen, keeping its shape), or
    /// the offscreen picture's size in pixels when headless.
    std::int32_t width = 540;
    std::int32_t height = 960;
    bool headless = false;
    bool vsync = true;
    bool fullscreen = false;
    bool softwareRenderer = false;  ///< use SDL's software renderer in a window too
    std::int32_t aspectWidth = 9;   ///< play-field shape
    std::int32_t aspectHeight = 16;
};

class Display {
public:
    /// Opens the window (or the offscreen target) and its renderer. Nothing on failure, with `error`
    /// set to one line such as "cannot open a window: No available video device".
    static std::unique_ptr<Display> Create(const DisplaySettings& settings, std::string* error);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    /// The batcher every drawing goes through; valid for the display's lifetime.
    Draw2D& Draw() { return *_draw; }
    SDL_Renderer* Renderer() const { return _renderer; }
    /// Null when headless.
    SDL_Window* Window() const { return _window; }
    bool IsHeadless() const { return _window == nullptr; }
    /// The offscreen picture the headless renderer draws on (ARGB8888); null with a window.
    const SDL_Surface* OffscreenPicture() const { return _window ? nullptr : _surface; }
    /// Whether SDL's software renderer draws (always when headless).
    bool IsSoftware() const { return _software; }
    /// SDL's name of the renderer ("opengl", "software", ...).
    const std::string& RendererName() const { return _rendererName; }

    /// The renderer's output size in pixels.
    std::int32_t OutputWidth() const { return _outputWidth; }
    std::int32_t OutputHeight() const { return _outputHeight; }
    const Letterbox& Layout() const { return _layout; }
    /// The play field in window pixels.
    Rect PlayFieldViewport() const { return _layout.viewport; }
    /// A window pixel as a play-field pixel (origin at the play field's top-left corner).
    Vec2 WindowToPlayField(Vec2 windowPixel) const { return _layout.WindowToPlayField(windowPixel); }
    Vec2 PlayFieldToWindow(Vec2 playFieldPixel) const { return _layout.PlayFieldToWindow(playFieldPixel); }
    /// A position from SDL's mouse and window events (window coordinates) as a window pixel.
    Vec2 EventToWindowPixel(Vec2 eventPoint) const;

    /// Switches between a window and the whole screen (desktop resolution). False, with nothing
    /// changed, when headless or when SDL refuses.
    bool SetFullscreen(bool fullscreen);
    bool ToggleFullscreen() { return SetFullscreen(!IsFullscreen()); }
    bool IsFullscreen() const;

    /// Reacts to the window being resized (new layout) and to F11 / Alt+Enter (fullscreen toggle).
    /// Returns true if the event was one of these.
    bool HandleEvent(const SDL_Event& event);
    /// Re-reads the output size and recomputes the play field's place.
    void RefreshLayout();

    /// Starts a frame: clears the bars to `barColor` (and the play field too, unless
    /// `clearPlayField` is false because the first thing drawn covers it, as the star field does)
    /// and limits drawing to the play field.
    void BeginFrame(Rgba8 barColor = {0, 0, 0, 255}, bool clearPlayField = true);
    /// Sends what was drawn to the screen (a no-op headless, beyond flushing).
    void Present();
    /// The target's pixels as RGBA (the whole output, or `region` in window pixels, clamped to it),
    /// opaque. Read before Present(): a GPU's back buffer is undefined after presenting.
    Image Capture(std::optional<Rect> region = std::nullopt);

private:
    Display() = default;
    // The surface the software renderer draws on: our own (headless) or the window's; null on a GPU.
    SDL_Surface* SoftwareTarget() const;

    DisplaySettings _settings;
    SDL_Window* _window = nullptr;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<Draw2D> _draw;
    bool _software = false;
    bool _videoStarted = false;
    std::string _rendererName;
    std::int32_t _outputWidth = 0, _outputHeight = 0;
    Letterbox _layout;
};

}  // namespace zo
