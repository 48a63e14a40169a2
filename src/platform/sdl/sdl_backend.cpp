// SDL2: window surface, keyboard events, an audio callback that plays the
// tone queue.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/devices/message.h"
#include "platform/devices/run_control.h"
#include "platform/ega/cp437.h"
#include "platform/ega/screen_text.h"
#include "platform/host/fd.h"
#include "platform/host/module_loader.h"
#include "platform/host/trace_files.h"
#include "platform/host/user_dirs.h"
#include "platform/sdl/screen_reader_watch.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/tone_queue.h"
#include "platform/sdl/window_title.h"

namespace chirovista {
namespace {

constexpr std::int64_t kFrameUs = 16'667;  // present at most this often
constexpr int kSampleRate = 44'100;
constexpr std::int16_t kVolume = 3'000;
// After the last tone the speaker stays open this long for the next one,
// then it is closed so that a waiting program costs nothing.
constexpr std::int64_t kSpeakerLingerUs = 1'000'000;

// Whether the machine could have a sound output at all; asking a sound
// library without one only fills stderr with its complaints.
bool MayHaveSound() {
  if (SDL_getenv("SDL_AUDIODRIVER") != nullptr) return true;
  if (SDL_getenv("PULSE_SERVER") != nullptr) return true;
  if (access("/dev/snd", F_OK) == 0) return true;
  const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr) return false;
  for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
    if (access((std::string(runtime) + socket).c_str(), F_OK) == 0) return true;
  }
  return false;
}

// An X error about the window (one the server has already dropped while
// the program closes it, say) is of no consequence here, but Xlib's default
// handler ends the process with status 1. SDL keeps the handler it finds at
// start-up and puts it back before it closes the display, so ours must be
// in place before SDL starts. The library is looked up, not linked: it is
// loaded only where a program would use X11 anyway.
int IgnoreXError(void* /*display*/, void* /*event*/) { return 0; }

void IgnoreXErrors() {
  if (SDL_getenv("DISPLAY") == nullptr) return;
  // Kept loaded for the life of the process, as SDL keeps it.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
  if (xlib == nullptr) return;
  using Handler = int (*)(void*, void*);
  using SetHandler = Handler (*)(Handler);
  if (auto* set =
          reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) {
    set(&IgnoreXError);
  }
}

// The ALSA library writes each failure to find a device on stderr, line
// after line, before SDL gives up on it and says why in one line, which
// the program passes on. Its own lines are kept off: set before SDL opens
// its device, the library's handler stays ours. Looked up, not linked: the
// program calls nothing else of it.
void QuietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/,
               int /*err*/, const char* /*format*/, ...) {}

void QuietTheAudioLibrary() {
  static bool quieted = false;  // the device opens again after each silence
  if (quieted) return;
  quieted = true;
  const char* driver = SDL_getenv("SDL_AUDIODRIVER");
  if (driver != nullptr && std::string_view(driver) != "alsa") return;
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
  if (alsa == nullptr) return;
  using Handler =
      void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto* set = reinterpret_cast<SetHandler>(
          dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(&QuietAlsa);
  }
}

// The desktop's screen reader came or went: a wake of its own kind, pushed
// from the watch's thread (a plain wake is for the signal watch).
constexpr Sint32 kSpeechWake = 1;

bool IsSpeechWake(const SDL_Event& event) {
  return event.type == SDL_USEREVENT && event.user.code == kSpeechWake;
}

void WakeForSpeech() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  event.user.code = kSpeechWake;
  SDL_PushEvent(&event);
}

void FillFromQueue(void* queue, Uint8* stream, int length) {
  static_cast<ToneQueue*>(queue)->Fill(
      reinterpret_cast<std::int16_t*>(stream),
      length / static_cast<int>(sizeof(std::int16_t)));
}

// PrintScreen: the screen exactly as the trace's picture of it, into the
// user's pictures folder as chirovista-screen-NNNN.png, never over a file.
void SaveScreenshot(const Display& display) {
  std::string problem;
  const std::string folder = MadeUserDir("PICTURES", "Pictures", problem);
  if (folder.empty()) {
    SayOnStderr("cannot save the screen: " + problem);
    return;
  }
  for (int n = 1; n < 100000; ++n) {
    char file_name[40];
    std::snprintf(file_name, sizeof file_name, "chirovista-screen-%04d.png", n);
    const std::string path = folder + "/" + file_name;
    const char* name = path.c_str();
    Fd fd(::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                 0644));
    if (!fd && errno == EEXIST) continue;
    const bool made = fd.valid();
    std::FILE* file = made ? ::fdopen(fd.get(), "wb") : nullptr;
    if (file != nullptr) fd.release();  // the stream owns it now
    const bool saved = file != nullptr && WritePng(file, display);
    const bool closed = file != nullptr && std::fclose(file) == 0;
    fd.reset();
    if (saved && closed) {
      SayOnStderr(std::string("the screen went to ") + name);
    } else {
      if (made) ::unlink(name);
      SayOnStderr(std::string("cannot save the screen as ") + name + ": " +
                  std::strerror(errno));
    }
    return;
  }
}

}  // namespace

namespace {

// The screen as the accessible text holds it: the telling's rows of words,
// every row kept, the caret at the end of the row that asks for a key.
ReadScreen ReadScreenOf(const Telling& telling) {
  ReadScreen screen;
  screen.rows.resize(Display::kRows);
  for (const auto& [row, words] : telling.rows) {
    if (row >= 1 && row <= Display::kRows) {
      screen.rows[static_cast<std::size_t>(row - 1)] = words;
    }
  }
  if (telling.asking_row != 0) {
    screen.caret_row = telling.asking_row - 1;
    screen.caret_column = static_cast<int>(DecodeUtf8(telling.asking).size());
    screen.told_last = screen.caret_row;
  }
  return screen;
}

// Whether the window's display is gone: a Wayland compositor that ended
// is told to SDL as a quit, which it is not. (On X11, Xlib itself ends the
// program with a line and status 1.) libwayland-client is SDL's, loaded
// already: it is only looked up.
bool DisplayLost(SDL_Window* window) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_WAYLAND) {
    return false;
  }
  static void* const wayland =
      dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (wayland == nullptr) return false;
  using GetError = int (*)(wl_display*);
  static const auto get_error =
      reinterpret_cast<GetError>(dlsym(wayland, "wl_display_get_error"));
  return get_error != nullptr && get_error(info.info.wl.display) != 0;
}

std::string DisplayName() {
  const char* name = SDL_getenv("WAYLAND_DISPLAY");
  return name != nullptr ? Printable(name, kShownPathBytes) : "wayland-0";
}

}  // namespace

struct SdlBackend::Impl {
  WindowSettings settings;
  bool video = false;
  std::string video_problem;  // why there is no video, once asked
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // the window's, owned by SDL
  // Where the window has no surface of its own (Wayland without a GL
  // framebuffer): a renderer and a streaming texture of the window's size.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texture_w = 0;
  int texture_h = 0;
  bool no_picture_said = false;
  Scaler scaler;
  std::uint64_t presented = ~std::uint64_t{0};
  bool must_present = true;
  std::int64_t last_present_us = 0;
  bool fullscreen = false;

  bool audio_failed = false;
  SDL_AudioDeviceID audio = 0;
  ToneQueue tones{kSampleRate, kVolume};
  std::int64_t tone_end_us = 0;
  // When the last sleep was due to end, while nothing else has happened
  // since: the program's clock for a tone started next.
  std::int64_t slept_until_us = 0;

  std::chrono::steady_clock::time_point start =
      std::chrono::steady_clock::now();

  std::int64_t Now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now() - start)
        .count();
  }

  // The renderer in place of a window surface, said once; false when
  // there is neither.
  bool OpenRenderer() {
    if (no_picture_said) return false;
    const std::string why = SDL_GetError();
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
      SayOnStderr(Concat("the window shows nothing: it has no surface",
                         why.empty() ? "" : Concat(" (", why, ")"),
                         " and no renderer (", SDL_GetError(), ")"));
      no_picture_said = true;
      return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    SayOnStderr(Concat("the window has no surface of its own",
                       why.empty() ? "" : Concat(" (", why, ")"),
                       "; its picture goes through SDL's ",
                       info.name != nullptr ? info.name : "", " renderer"));
    return true;
  }

  void PresentThroughRenderer(const Display& display) {
    int w = 0;
    int h = 0;
    // In the output's own pixels: sharp at any desktop scale.
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
      return;
    }
    if (texture == nullptr || texture_w != w || texture_h != h) {
      if (texture != nullptr) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, w, h);
      texture_w = w;
      texture_h = h;
      if (texture == nullptr) return;
    }
    if (scaler.target_w() != w || scaler.target_h() != h) {
      scaler.Configure(w, h, settings.aspect);
    }
    std::array<std::uint32_t, 16> rgb{};
    for (int c = 0; c < 16; ++c) {
      const Rgb shown = EgaRgb(display.palette()[c]);
      rgb[c] = 0xFF000000u | (std::uint32_t{shown.r} << 16) |
               (std::uint32_t{shown.g} << 8) | shown.b;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    scaler.Render(display, rgb, 0xFF000000u,
                  static_cast<std::uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(texture);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }

  void Present(const Display& display) {
    last_display = &display;
    if (window == nullptr) return;
    if (!must_present && display.generation() == presented) return;
    if (surface == nullptr && renderer == nullptr) {
      surface = SDL_GetWindowSurface(window);
      if (surface == nullptr && !OpenRenderer()) return;
    }
    if (renderer != nullptr) {
      PresentThroughRenderer(display);
    } else {
      PresentThroughSurface(display);
    }
    presented = display.generation();
    must_present = false;
    last_present_us = Now();
  }

  // The surface keeps what was presented on it: after a key, only the rows
  // that changed are scaled and sent again. A new surface, an exposed
  // window or a new size takes the whole frame.
  void PresentThroughSurface(const Display& display) {
    bool whole = must_present || presented == ~std::uint64_t{0};
    if (scaler.target_w() != surface->w || scaler.target_h() != surface->h) {
      scaler.Configure(surface->w, surface->h, settings.aspect);
      whole = true;
    }
    std::array<std::uint32_t, 16> rgb{};
    for (int c = 0; c < 16; ++c) {
      const Rgb shown = EgaRgb(display.palette()[c]);
      rgb[c] = SDL_MapRGB(surface->format, shown.r, shown.g, shown.b);
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    RowSpan sent{0, surface->h - 1};
    // The window surface is 32 bits a pixel on every desktop SDL supports.
    if (surface->format->BytesPerPixel == 4) {
      auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
      const std::uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
      if (whole) {
        scaler.Render(display, rgb, black, pixels, surface->pitch / 4);
      } else {
        sent =
            scaler.RenderRows(display, rgb, black, pixels, surface->pitch / 4,
                              display.ChangedRows(presented));
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
      SDL_UpdateWindowSurface(window);
    } else if (!sent.empty()) {
      const SDL_Rect rows{0, sent.first, surface->w,
                          sent.last - sent.first + 1};
      SDL_UpdateWindowSurfaceRects(window, &rows, 1);
    }
  }

  // What the teller tells: said, the screen's name in the window's title.
  void Tell(const Telling& telling, const std::vector<std::string>& lines) {
    if (speech != nullptr) speech->Say(telling, lines);
    if (access != nullptr) {
      access->Show(ReadScreenOf(telling));
      if (!telling.sign.empty()) access->SetStatus(telling.sign);
    }
    if (window == nullptr) return;
    std::string now = WindowTitle(telling);
    if (now != title) {
      title = std::move(now);
      SetWindowTitle(window, title);
      if (access != nullptr) access->SetTitle(title);
    }
  }

  // The window on the accessibility bus, where that bus runs; without the
  // bus no library of it is loaded.
  void OpenAccess() {
    if (access != nullptr || !AccessibilityBusRuns()) return;
    std::string why;
    const auto* entries = static_cast<const AccessModuleEntries*>(
        LoadModuleEntries(kAccessModuleName, kAccessModuleEntries, why));
    if (entries != nullptr) access.reset(entries->open(title.c_str(), &why));
    if (access == nullptr) {
      SayOnStderr(Concat("the window is not on the accessibility bus: ", why));
      return;
    }
    PlaceForAccess();
    if (speech != nullptr) speech->ReadBy(access.get());
  }

  void PlaceForAccess() {
    if (access == nullptr || window == nullptr) return;
    WindowPlace place;
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.width, &place.height);
    access->SetPlace(place);
  }

  // A key offered to the screen reader first: true when it took it.
  bool TakenByReader(const SDL_Event& event) {
    if (access == nullptr) return false;
    const std::optional<OfferedKey> key = KeyToOffer(event);
    if (!key || !access->Offer(*key)) return false;
    keyboard.Taken(event);
    return true;
  }

  void ToggleFullscreen() {
    fullscreen = !fullscreen;
    SDL_SetWindowFullscreen(window,
                            fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    surface = nullptr;
    must_present = true;
  }

  // One event into the key buffer or the window's state.
  void Handle(const SDL_Event& event, KeyBuffer& keys) {
    switch (event.type) {
      case SDL_QUIT:
        if (DisplayLost(window)) {
          throw ProgramEnd{kExitFatal, "the display was lost: " + DisplayName()};
        }
        throw ProgramEnd{kExitNormal, {}};
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          throw ProgramEnd{kExitNormal, {}};
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESIZED) {
          surface = nullptr;
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
            event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          const bool focused =
              event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          if (access != nullptr) access->SetFocused(focused);
          if (!focused && speech != nullptr) speech->KeyDown();
        }
        if (event.window.event == SDL_WINDOWEVENT_MOVED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          PlaceForAccess();
        }
        must_present = true;
        // At once, so that a newly exposed area shows the picture and its
        // letterbox, not whatever the window system put there.
        if (last_display != nullptr) Present(*last_display);
        break;
      case SDL_KEYUP:
        TakenByReader(event);
        break;
      case SDL_TEXTINPUT:
      case SDL_KEYDOWN:
        if (event.type == SDL_KEYDOWN && TakenByReader(event)) break;
        if (event.type == SDL_KEYDOWN && speech != nullptr) speech->KeyDown();
        // The window's own key, never the program's: the screen said again.
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F12 &&
            event.key.repeat == 0 && speech != nullptr) {
          speech->SayAgain();
        }
        if (IsFullscreenToggle(event)) ToggleFullscreen();
        // The window's own key, never the program's.
        if (event.type == SDL_KEYDOWN &&
            event.key.keysym.sym == SDLK_PRINTSCREEN && event.key.repeat == 0 &&
            last_display != nullptr) {
          SaveScreenshot(*last_display);
        }
        for (const Key& key : keyboard.KeysOf(event)) keys.Push(key);
        break;
      default:
        if (IsSpeechWake(event) && speech != nullptr) {
          speech->Follow(waiting != nullptr);
        }
        break;
    }
  }

  const Display* last_display = nullptr;  // for the screenshot key
  WindowKeyboard keyboard;

  // What is said aloud, and the title naming the screen (window_speech.h).
  std::unique_ptr<WindowSpeech> speech;
  // The window as the screen reader reads it, where one can.
  std::unique_ptr<AccessibleWindow> access;
  std::string title;
  const Display* waiting = nullptr;  // the screen while a wait blocks

  void Drain(KeyBuffer& keys) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Handle(event, keys);
  }

  void CloseAudio() {
    if (audio == 0) return;
    SDL_CloseAudioDevice(audio);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio = 0;
  }

  // How long the speaker is still to be kept: until a while after the last
  // tone, and for as long as the device has not played all of it.
  std::int64_t SpeakerKeptUs() const {
    const std::int64_t left = tone_end_us + kSpeakerLingerUs - Now();
    if (left > 0) return left;
    return tones.Idle() ? 0 : kFrameUs;
  }

  void CloseAudioIfSilent() {
    if (audio != 0 && SpeakerKeptUs() == 0) CloseAudio();
  }

  bool OpenAudio() {
    if (audio != 0) return true;
    if (audio_failed || settings.mute) return false;
    if (!MayHaveSound()) {
      audio_failed = true;
      SayOnStderr("no sound: no sound device");
      return false;
    }
    QuietTheAudioLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{};
      want.freq = kSampleRate;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 512;
      want.callback = &FillFromQueue;
      want.userdata = &tones;
      audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    }
    if (audio == 0) {
      // Silent from now on, with the same timing; said once.
      audio_failed = true;
      SayOnStderr(std::string("no sound: ") + SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(audio, 0);
    return true;
  }
};

SdlBackend::SdlBackend(WindowSettings settings)
    : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
  // SDL's video is set up at once, while the program has one thread:
  // libc then reads the input method's tables without locking each
  // character, which takes a fifth of the time to the first frame.
  InitVideo(impl_->video_problem);
}

SdlBackend::~SdlBackend() {
  // After the program's last lines and its end, which are said too.
  impl_->speech.reset();
  impl_->access.reset();
  impl_->CloseAudio();
  CloseGraphics();
  SDL_Quit();
}

void SdlBackend::Wake() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
}

void SdlBackend::InitVideo(std::string& reason) {
  Impl& s = *impl_;
  reason.clear();
  // Our own signal watch ends the program cleanly; the window surface
  // without GL keeps start-up fast and memory small.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_getenv("DISPLAY") == nullptr &&
      SDL_getenv("WAYLAND_DISPLAY") == nullptr &&
      SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    reason = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return;
  }
  IgnoreXErrors();
  const char* x_display = SDL_getenv("DISPLAY");
  const char* wayland_display = SDL_getenv("WAYLAND_DISPLAY");
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  // With no Wayland display named, asking the Wayland library only puts
  // its complaints on stderr: go to X11 straight away.
  if (asked == nullptr && wayland_display == nullptr && x_display != nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    reason = SDL_GetError();
    if (asked == nullptr) {
      reason = wayland_display != nullptr
                   ? "cannot open the display " + std::string(wayland_display) +
                         " (WAYLAND_DISPLAY): " + reason
                   : "cannot open the display " + std::string(x_display) +
                         " (DISPLAY): " + reason;
    }
    return;
  }
  s.video = true;
  // Without a display SDL falls back to drivers that show nothing; they
  // count as no display unless asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" || driver == "dummy") {
    // Asked for by name with a key script, it serves; otherwise nobody
    // could see the window or type into it.
    if (asked == nullptr || driver != asked) {
      reason = "no display to open a window on: SDL found only its " + driver +
               " driver";
    } else if (!s.settings.scripted) {
      reason = "the video driver " + driver +
               " shows no window, and no key script was given";
    }
    if (!reason.empty()) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      s.video = false;
      return;
    }
  }
}

bool SdlBackend::OpenGraphics(std::string& reason) {
  Impl& s = *impl_;
  reason = s.video_problem;
  if (!s.video) return false;
  const int shown_h = ShownHeight(s.settings.aspect);
  int scale = s.settings.scale;
  SDL_Rect usable{0, 0, 1280, 960};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int fits = std::max(1, std::min(usable.w / 640, usable.h / shown_h));
  if (scale <= 0) {
    scale = std::max(
        1, std::min(usable.w * 9 / 10 / 640, usable.h * 9 / 10 / shown_h));
  } else if (scale > fits && !s.settings.fullscreen) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "--scale %d makes a window of %d x %d, larger than the "
                  "desktop's %d x %d; it is opened at --scale %d",
                  scale, 640 * scale, shown_h * scale, usable.w, usable.h,
                  fits);
    SayOnStderr(line);
    scale = fits;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  s.fullscreen = s.settings.fullscreen;
  s.window = SDL_CreateWindow("CHIROVISTA", SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, 640 * scale,
                              shown_h * scale, flags);
  if (s.window == nullptr) {
    reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.video = false;
    return false;
  }
  SDL_SetWindowMinimumSize(s.window, 320, shown_h / 2);
  SDL_StartTextInput();
  s.must_present = true;
  s.title = "CHIROVISTA";  // as made
  if (s.speech == nullptr) {
    s.speech =
        std::make_unique<WindowSpeech>(s.settings.speech, &WakeForSpeech);
  }
  s.OpenAccess();
  return true;
}

void SdlBackend::Tell(const Telling& telling,
                      const std::vector<std::string>& lines) {
  impl_->Tell(telling, lines);
}

void SdlBackend::Ended(const std::string& line) {
  if (impl_->speech != nullptr) impl_->speech->Ended(line);
}

void SdlBackend::CloseGraphics() {
  Impl& s = *impl_;
  if (s.texture != nullptr) SDL_DestroyTexture(s.texture);
  if (s.renderer != nullptr) SDL_DestroyRenderer(s.renderer);
  s.texture = nullptr;
  s.renderer = nullptr;
  if (s.window != nullptr) SDL_DestroyWindow(s.window);
  s.window = nullptr;
  s.surface = nullptr;
}

void SdlBackend::Pump(const Display& display, KeyBuffer& keys) {
  Impl& s = *impl_;
  if (!s.video) return;
  s.Drain(keys);
  // While the program draws, the picture follows at most once a frame.
  if (s.Now() - s.last_present_us >= kFrameUs) s.Present(display);
}

void SdlBackend::WaitForInput(const Display& display, KeyBuffer& keys) {
  Impl& s = *impl_;
  s.slept_until_us = 0;
  if (!s.video) {
    // No window to type into: the program cannot go on.
    throw ProgramEnd{kExitNormal, "no window to read keys from"};
  }
  s.Present(display);
  // The screen a wait shows, for speech that starts during it; none once
  // the wait is over, however it ends.
  struct Waiting {
    const Display*& waiting;
    ~Waiting() { waiting = nullptr; }
  } waiting{s.waiting};
  s.waiting = &display;
  while (keys.empty()) {
    SDL_Event event;
    int got = 0;
    if (s.audio != 0) {
      // Sleep no longer than the speaker is kept, then let it go.
      const std::int64_t left_us = s.SpeakerKeptUs();
      got = SDL_WaitEventTimeout(
          &event,
          static_cast<int>(std::max<std::int64_t>(1, left_us / 1000 + 1)));
      s.CloseAudioIfSilent();
    } else {
      got = SDL_WaitEvent(&event);
    }
    if (got == 0) continue;
    // Woken: look at the signal.
    if (event.type == SDL_USEREVENT && !IsSpeechWake(event)) break;
    s.Handle(event, keys);
    s.Drain(keys);
    s.Present(display);
  }
}

std::int64_t SdlBackend::NowUs() { return impl_->Now(); }

void SdlBackend::SleepUntilUs(std::int64_t when_us, const Display& display,
                              KeyBuffer& keys) {
  Impl& s = *impl_;
  s.slept_until_us = 0;
  s.Present(display);
  for (std::int64_t left = when_us - s.Now(); left > 0;
       left = when_us - s.Now()) {
    if (!s.video) {
      SDL_Delay(static_cast<Uint32>(left / 1000 + 1));
      continue;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(left / 1000 + 1)) != 0) {
      if (event.type == SDL_USEREVENT && !IsSpeechWake(event)) return;
      s.Handle(event, keys);
      s.Present(display);
    }
  }
  s.slept_until_us = when_us;
}

void SdlBackend::StartTone(int freq_hz, std::int64_t duration_us) {
  Impl& s = *impl_;
  const std::int64_t now = ProgramTime(s.Now(), s.slept_until_us);
  s.slept_until_us = 0;
  s.tone_end_us = now + duration_us;
  if (!s.OpenAudio()) return;
  s.tones.Start(freq_hz, duration_us, now);
}

void SdlBackend::StopTone() {
  Impl& s = *impl_;
  s.tones.Stop();
  s.tone_end_us = 0;
}

std::string SdlBackend::NoGraphicsHint() const {
  return "to run it without a display: --terminal (in a terminal), "
         "--headless (with a key script), ./run.sh --web (in a browser, from "
         "its source) or xvfb-run chirovista (on a virtual display)";
}

void SdlBackend::ShowTextScreen(const Display& display) {
  // A terminal that takes cursor moves gets the screen where the program
  // put it; a dumb one, a file or a pipe, its lines as plain text.
  const char* term = std::getenv("TERM");
  const bool positions = isatty(STDOUT_FILENO) != 0 && term != nullptr &&
                         term[0] != '\0' && std::string_view(term) != "dumb";
  if (positions) {
    const std::vector<std::string> rows = ScreenRows(display);
    // Where the program put them, as on the text screen it wrote to.
    std::fputs("\x1b[2J", stdout);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::size_t first = rows[r].find_first_not_of(' ');
      if (first == std::string::npos) continue;
      std::printf("\x1b[%zu;%zuH%s", r + 1, first + 1, rows[r].c_str() + first);
    }
    std::printf("\x1b[%d;%dH", display.cursor_row(),
                std::min(display.cursor_col(), 80));
  } else {
    for (const std::string& line : PlainScreenLines(display)) {
      std::printf("%s\n", line.c_str());
    }
  }
  std::fflush(stdout);
}

}  // namespace chirovista
