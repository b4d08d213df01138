#include "platform/render/display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace zo {
namespace {

// SDL's messages can end in a newline or be empty; an error is one line.
std::string SdlError() {
    std::string text = SDL_GetError();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text.empty() ? "unknown SDL error" : text;
}

// Callers may pass null when they don't want the message.
void SetError(std::string* error, const std::string& message) {
    if (error) *error = message;
}

// Whether the machine likely has a GPU for SDL's accelerated renderer: a DRM render node.
// Without one, that renderer is OpenGL run on the CPU by Mesa (tens of megabytes of rasteriser,
// and slower than SDL's own software renderer at the game's plain copies); the picture is
// the same either way. ZO_RENDERER=gpu or =software decides instead. A browser's canvas always
// has WebGL (the page says which renderer it wants: web/page.js).
bool WantsAcceleratedRenderer() {
    if (const char* choice = std::getenv("ZO_RENDERER"); choice && *choice)
        return std::string_view(choice) != "software";
#if defined(__EMSCRIPTEN__)
    return true;
#else
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
#endif
}

}  // namespace

std::unique_ptr<Display> Display::Create(const DisplaySettings& settings, std::string* error) {
    std::unique_ptr<Display> display(new Display());
    display->_settings = settings;
    const std::int32_t width = std::max(settings.width, 1), height = std::max(settings.height, 1);

    if (settings.headless) {
        display->_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!display->_surface) {
            SetError(error, "cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                                " offscreen picture: " + SdlError());
            return nullptr;
        }
        display->_renderer = SDL_CreateSoftwareRenderer(display->_surface);
        if (!display->_renderer) {
            SetError(error, "cannot start the software renderer: " + SdlError());
            return nullptr;
        }
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            SetError(error, "cannot open a window: " + SdlError());
            return nullptr;
        }
        display->_videoStarted = true;
        // A portrait window taller than the screen would open partly off it: shrink it to fit.
        std::int32_t w = width, h = height;
        SDL_Rect usable{};
        if (!settings.fullscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.w > 0) {
            const double fit = std::min({1.0, 0.92 * usable.h / h, 0.92 * usable.w / w});
            w = std::max(1, static_cast<std::int32_t>(w * fit));
            h = std::max(1, static_cast<std::int32_t>(h * fit));
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        display->_window =
            SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!display->_window) {
            SetError(error, "cannot open a window: " + SdlError());
            return nullptr;
        }
        SDL_SetWindowMinimumSize(display->_window, 180, 320);
        const Uint32 vsync = settings.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u;
        if (!settings.softwareRenderer && WantsAcceleratedRenderer())
            display->_renderer = SDL_CreateRenderer(display->_window, -1, SDL_RENDERER_ACCELERATED | vsync);
        if (!display->_renderer) {
            // The software renderer draws into the window's own surface, which goes to the screen
            // without OpenGL (X11's shared memory) when SDL is not asked to go through a texture.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            display->_renderer = SDL_CreateRenderer(display->_window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!display->_renderer) {
            SetError(error, "cannot start a renderer for the window: " + SdlError());
            return nullptr;
        }
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(display->_renderer, &info);
    display->_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    display->_rendererName = info.name ? info.name : "";
    // The software renderer draws on our own surface (headless) or on the window's: the drawing
    // goes straight into it, with the engine's own loops, so a window shows the very pixels a
    // headless run captures, on every CPU.
    display->_draw = std::make_unique<Draw2D>(display->_renderer, true, display->SoftwareTarget());
    display->RefreshLayout();
    return display;
}

Display::~Display() {
    _draw.reset();  // its textures belong to the renderer
    // The renderer goes before the surface or window it draws to, and the video subsystem after
    // them all.
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
    if (_window) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Display::RefreshLayout() {
    int w = 0, h = 0;
    // Measured in output pixels, which can outnumber the window's own units on a high-DPI screen.
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    _outputWidth = w;
    _outputHeight = h;
    _layout = Letterbox::Fit(w, h, _settings.aspectWidth, _settings.aspectHeight);
}

// Mouse events come in window units while the layout is in output pixels: in a window 400 units
// wide with 800 pixels of output, x = 100 becomes 200. Without a window, or with a zero-sized one,
// the point is returned unchanged, which also avoids dividing by zero.
Vec2 Display::EventToWindowPixel(Vec2 eventPoint) const {
    if (!_window) return eventPoint;
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    if (w <= 0 || h <= 0) return eventPoint;
    return {eventPoint.x * static_cast<float>(_outputWidth) / static_cast<float>(w),
            eventPoint.y * static_cast<float>(_outputHeight) / static_cast<float>(h)};
}

bool Display::IsFullscreen() const {
    return _window && (SDL_GetWindowFlags(_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

bool Display::SetFullscreen(bool fullscreen) {
    if (!_window) return false;
    if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    // Refreshed at once, so the layout does not wait for a resize event to be handled.
    RefreshLayout();
    return true;
}

// Returns true when the event was used here. That holds for the fullscreen keys even if the switch
// itself fails.
bool Display::HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED)) {
        RefreshLayout();
        return true;
    }
    // Key repeats are ignored, or holding F11 would flip the mode back and forth.
    if (event.type == SDL_KEYDOWN && !event.key.repeat) {
        const SDL_Keycode key = event.key.keysym.sym;
        const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
            ToggleFullscreen();
            return true;
        }
    }
    return false;
}

SDL_Surface* Display::SoftwareTarget() const {
    if (_surface) return _surface;
    return _window && _software ? SDL_GetWindowSurface(_window) : nullptr;
}

void Display::BeginFrame(Rgba8 barColor, bool clearPlayField) {
    // A window's surface is remade when the window changes size.
    if (_window && _software) _draw->SetTarget(SoftwareTarget());
    _draw->NewFrame();
    _draw->SetClip(std::nullopt);
    const bool bars =
        _layout.viewport != Rect{0.0f, 0.0f, static_cast<float>(_outputWidth), static_cast<float>(_outputHeight)};
    SDL_SetRenderDrawColor(_renderer, barColor.r, barColor.g, barColor.b, 255);
    if (clearPlayField) {
        SDL_RenderClear(_renderer);
    } else if (bars) {
        // Only the bars: the field is covered by what is drawn first. They reach a pixel into the
        // field on each side, so a field edge that falls inside a pixel is cleared too; a phone at
        // three pixels a point clears a sixth of its screen instead of all of it.
        const Rect& v = _layout.viewport;
        const int left = std::max(0, static_cast<int>(std::floor(v.x)) + 1);
        const int top = std::max(0, static_cast<int>(std::floor(v.y)) + 1);
        const int right = std::min(_outputWidth, static_cast<int>(std::ceil(v.x + v.width)) - 1);
        const int bottom = std::min(_outputHeight, static_cast<int>(std::ceil(v.y + v.height)) - 1);
        const SDL_Rect sides[4] = {
            {0, 0, _outputWidth, top},
            {0, bottom, _outputWidth, _outputHeight - bottom},
            {0, top, left, bottom - top},
            {right, top, _outputWidth - right, bottom - top},
        };
        for (const SDL_Rect& side : sides)
            if (side.w > 0 && side.h > 0) SDL_RenderFillRect(_renderer, &side);
    }
    _draw->SetClip(_layout.viewport);
}

void Display::Present() {
    // Drawing still held by `_draw` must reach the renderer before the picture is shown.
    _draw->Flush();
    SDL_RenderPresent(_renderer);
}

// Call it before Present, because SDL does not keep the back buffer's contents defined after
// presenting. An empty image means an empty region or a failed read.
Image Display::Capture(std::optional<Rect> region) {
    _draw->Flush();
    SDL_Rect r{0, 0, _outputWidth, _outputHeight};
    if (region) {
        // Edges are rounded rather than the width, so neighbouring regions meet without a gap: x
        // 10.4 with width 5.3 covers pixels 10 up to 16. Clamping the far edge from x0 keeps the
        // width from going negative; a region wholly off the output ends up empty.
        const int x0 = std::clamp(static_cast<int>(std::lround(region->x)), 0, _outputWidth);
        const int y0 = std::clamp(static_cast<int>(std::lround(region->y)), 0, _outputHeight);
        const int x1 = std::clamp(static_cast<int>(std::lround(region->x + region->width)), x0, _outputWidth);
        const int y1 = std::clamp(static_cast<int>(std::lround(region->y + region->height)), y0, _outputHeight);
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    Image image(r.w, r.h);
    if (image.Empty()) return image;
    // The row pitch is four bytes per pixel with no padding, matching how the image's pixels are
    // stored.
    if (SDL_RenderReadPixels(_renderer, &r, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), r.w * 4) != 0) return Image();
    // What is on screen is opaque, whatever alpha the blending left in the target.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

}  // namespace zo
