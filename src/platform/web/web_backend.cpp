// The browser side of the web backend is web/main.js; these are its calls.
#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/paper.h"
#include "platform/core/screen_news.h"
#include "platform/devices/key_script.h"
#include "platform/devices/keys.h"
#include "platform/devices/run_control.h"
#include "platform/ega/cp437.h"
#include "platform/ega/scaler.h"
#include "platform/ega/screen_text.h"

namespace chirovista {
namespace {

// clang-format off
EM_JS(int, JsTakeKey, (), { return Module.page.takeKey(); });
EM_ASYNC_JS(void, JsAwaitKey, (), { await Module.page.awaitKey(); });
EM_ASYNC_JS(void, JsSleep, (double ms), { await Module.page.sleep(ms); });
EM_ASYNC_JS(void, JsAwaitRestart, (), { await Module.page.awaitRestart(); });
EM_JS(void, JsBlit,
      (const std::uint32_t* pixels, int w, int h, int first_row, int rows), {
        Module.page.blit(pixels, w, h, first_row, rows);
      });
EM_JS(int, JsTargetWidth, (), { return Module.page.targetWidth(); });
EM_JS(int, JsTargetHeight, (), { return Module.page.targetHeight(); });
EM_JS(double, JsNowMs, (), { return performance.now(); });
EM_JS(void, JsTone, (int freq_hz, double ms), { Module.page.tone(freq_hz, ms); });
EM_JS(void, JsStopTone, (), { Module.page.stopTone(); });
EM_JS(void, JsPaperOpen, (), { Module.page.paperOpen(); });
EM_JS(void, JsPaperWrite, (const std::uint8_t* bytes, int n), {
  Module.page.paperWrite(HEAPU8.slice(bytes, bytes + n));
});
EM_JS(void, JsPaperClose, (), { Module.page.paperClose(); });
EM_JS(int, JsPaperState, (), { return Module.page.paperState(); });
EM_JS(void, JsEvent, (const char* line), { Module.page.event(UTF8ToString(line)); });
EM_JS(void, JsIdle, (int n), { Module.page.idle(n); });
EM_JS(void, JsTold, (), { Module.page.told(); });
EM_JS(void, JsEnded, (int status, const char* line), {
  Module.page.ended(status, UTF8ToString(line));
});
EM_JS(char*, JsParameter, (const char* name), {
  const value = new URLSearchParams(location.search).get(UTF8ToString(name));
  if (value === null) return 0;
  const size = lengthBytesUTF8(value) + 1;
  const text = _malloc(size);
  stringToUTF8(value, text, size);
  return text;
});
// clang-format on

// What the page shows: the last frame presented, scaled to the canvas, and
// the same frame at 640 x 350 in the trace's colours for the test interface.
struct Screen {
  const Display* display = nullptr;  // the run's, to tell a new run's apart
  // The frame last presented: the canvas shows it again at a new size even
  // after the run's display has moved on (restored as the program ends).
  Display shown_frame;
  std::uint64_t generation = ~std::uint64_t{0};
  std::array<std::uint8_t, 16> palette{};
  std::array<std::uint32_t, 16> words{};
  Scaler scaler;
  // Every word of it is drawn before it is shown: made without filling.
  std::unique_ptr<std::uint32_t[]> scaled;
  std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(
      std::size_t{Display::kWidth} * Display::kHeight * 3);
  // Read back at idle points, where the page asks for them: the screen's
  // text, its rows of words, the picture's name and what is said of it.
  std::string text;
  std::string word_rows;
  std::string picture;
  std::string news;
  std::string spoken_news;  // the same, its signs in words

  void Tell(const Telling& telling, const std::vector<std::string>& spoken) {
    word_rows.clear();
    for (const auto& [row, row_words] : telling.rows) {
      if (!word_rows.empty()) word_rows += '\n';
      word_rows += row_words;
    }
    picture = telling.picture;
    news.clear();
    for (const std::string& line : telling.Said()) {
      if (!news.empty()) news += '\n';
      news += line;
    }
    spoken_news.clear();
    for (const std::string& line : spoken) {
      if (!spoken_news.empty()) spoken_news += '\n';
      spoken_news += line;
    }
  }

  void Present(const Display& shown) {
    // Another display (a new run) counts from the start.
    if (display != &shown) generation = ~std::uint64_t{0};
    display = &shown;
    if (shown.generation() == generation && shown.palette() == palette) {
      return;
    }
    // The rows changed since the last frame; all of them for the first.
    const bool whole = generation == ~std::uint64_t{0};
    const RowSpan changed = whole ? RowSpan{0, Display::kHeight - 1}
                                  : shown.ChangedRows(generation);
    generation = shown.generation();
    palette = shown.palette();
    shown_frame = shown;
    for (std::size_t c = 0; c < 16; ++c) {
      const Rgb colour = EgaRgb(palette[c]);
      // A canvas's pixels are R, G, B, A in memory.
      words[c] = 0xFF000000U | static_cast<std::uint32_t>(colour.b) << 16 |
                 static_cast<std::uint32_t>(colour.g) << 8 | colour.r;
    }
    Blit(whole, changed);
  }

  // The frame last presented in the trace's colours, made when the page
  // asks for it (its tests do), not at each frame.
  const std::uint8_t* FrameRgb() {
    std::array<Rgb, 16> colours{};
    for (std::size_t c = 0; c < 16; ++c) {
      colours[c] = EgaRgb(shown_frame.palette()[c]);
    }
    const std::vector<std::uint8_t>& pixels = shown_frame.pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const Rgb& c = colours[pixels[i]];
      rgb[3 * i] = c.r;
      rgb[3 * i + 1] = c.g;
      rgb[3 * i + 2] = c.b;
    }
    return rgb.data();
  }

  // The last frame again, whole: the canvas was resized, and cleared.
  void Redraw() {
    if (display != nullptr) Blit(true, {0, Display::kHeight - 1});
  }

  // The canvas keeps the last frame drawn on it: after a key only the rows
  // that changed are scaled and drawn again.
  void Blit(bool whole, RowSpan changed) {
    const int w = JsTargetWidth();
    const int h = JsTargetHeight();
    if (w <= 0 || h <= 0) return;
    if (scaler.target_w() != w || scaler.target_h() != h) {
      scaler.Configure(w, h, PixelAspect::k4By3);
      scaled.reset(new std::uint32_t[static_cast<std::size_t>(w) *
                                     static_cast<std::size_t>(h)]);
      whole = true;
    }
    if (whole) {
      scaler.Render(shown_frame, words, 0xFF000000U, scaled.get(), w);
      JsBlit(scaled.get(), w, h, 0, h);
      return;
    }
    const RowSpan rows = scaler.RenderRows(shown_frame, words, 0xFF000000U,
                                           scaled.get(), w, changed);
    if (!rows.empty()) {
      JsBlit(scaled.get(), w, h, rows.first, rows.last - rows.first + 1);
    }
  }
};

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

// A printout as the page lays it out, made by cv_printout_sheets, and how
// a screen reader meets each of its lines.
struct PagePrintout {
  std::string text;
  std::string reading;
};

PagePrintout& ThePrintout() {
  static PagePrintout printout;
  return printout;
}

// A key from the page: its code in the low byte, this bit set for an
// extended key (the byte is then its scan code).
constexpr int kExtendedBit = 0x100;

// The page's printer switch, its positions in order: what the page calls
// each, and what a write meets there.
struct SwitchPosition {
  const char* label;
  std::optional<PrinterErrorKind> refusal;
};
constexpr std::array kPaperSwitch{
    SwitchPosition{"on line", std::nullopt},
    SwitchPosition{"off line", PrinterErrorKind::kNotReady},
    SwitchPosition{"out of paper", PrinterErrorKind::kOutOfPaper},
    SwitchPosition{"fault", PrinterErrorKind::kFault},
};

// Moves the page's keys into the buffer.
void Drain(KeyBuffer& keys) {
  for (int packed = JsTakeKey(); packed >= 0; packed = JsTakeKey()) {
    const auto value = static_cast<std::uint8_t>(packed & 0xFF);
    keys.Push((packed & kExtendedBit) != 0 ? Key::Extended(value)
                                           : Key::Char(value));
  }
}

}  // namespace

bool WebBackend::OpenGraphics(std::string& /*reason*/) { return true; }

void WebBackend::CloseGraphics() {
  // The last screen stays on the page after the program ends.
  if (display_ != nullptr) TheScreen().Present(*display_);
}

void WebBackend::Pump(const Display& display, KeyBuffer& keys) {
  display_ = &display;
  Drain(keys);
}

void WebBackend::WaitForInput(const Display& display, KeyBuffer& keys) {
  display_ = &display;
  TheScreen().Present(display);
  Drain(keys);
  while (keys.empty()) {
    JsAwaitKey();
    Drain(keys);
  }
}

std::int64_t WebBackend::NowUs() {
  return static_cast<std::int64_t>(JsNowMs() * 1000.0);
}

void WebBackend::SleepUntilUs(std::int64_t when_us, const Display& display,
                              KeyBuffer& keys) {
  display_ = &display;
  TheScreen().Present(display);
  const std::int64_t left_us = when_us - NowUs();
  if (left_us > 0) JsSleep(static_cast<double>(left_us) / 1000.0);
  Drain(keys);
}

void WebBackend::StartTone(int freq_hz, std::int64_t duration_us) {
  JsTone(freq_hz, static_cast<double>(duration_us) / 1000.0);
}

void WebBackend::StopTone() { JsStopTone(); }

void PaperTarget::Open() {
  if (open_) return;
  open_ = true;
  JsPaperOpen();
}

void PaperTarget::Write(std::span<const std::uint8_t> bytes) {
  const auto position = static_cast<std::size_t>(JsPaperState());
  if (position < kPaperSwitch.size() && kPaperSwitch[position].refusal) {
    throw PrinterError{*kPaperSwitch[position].refusal, 0};
  }
  Open();
  JsPaperWrite(bytes.data(), static_cast<int>(bytes.size()));
}

Delivery PaperTarget::Finish() {
  Close();
  return {};
}

void PaperTarget::Close() {
  if (!open_) return;
  open_ = false;
  JsPaperClose();
}

void PageTrace::Screen(int n, const Display& display) {
  auto& screen = TheScreen();
  screen.Present(display);
  screen.text = ScreenText(display);
  JsIdle(n);
}

void PageListener::Tell(const Telling& telling,
                        const std::vector<std::string>& lines) {
  TheScreen().Tell(telling, lines);
  JsTold();
}

int PackedKey(const Key& key) {
  return key.extended ? kExtendedBit | key.scan : key.code;
}

void PageTrace::Event(std::string_view line) {
  JsEvent(std::string(line).c_str());
}

std::string PageParameter(const char* name) {
  char* value = JsParameter(name);
  if (value == nullptr) return {};
  std::string text(value);
  std::free(value);
  return text;
}

void TellEnded(int status, const std::string& line) {
  JsEnded(status, line.c_str());
}

void WaitForRestart() {
  JsAwaitRestart();
  // The next run's display may stand where this one's did: its first frame
  // is drawn whole.
  TheScreen().generation = ~std::uint64_t{0};
}

}  // namespace chirovista

// Called by the page, also while the program waits.
extern "C" {

// The current frame, 640 x 350 RGB, as the trace's pictures have it.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* cv_frame_rgb() {
  return chirovista::TheScreen().FrameRgb();
}

// The canvas changed size: draw the frame again.
EMSCRIPTEN_KEEPALIVE void cv_redraw() { chirovista::TheScreen().Redraw(); }

// A typed character as the program's key code, or -1 outside code page 437.
EMSCRIPTEN_KEEPALIVE int cv_cp437_code(int code_point) {
  const int code = chirovista::Cp437Code(static_cast<char32_t>(code_point));
  return code > 0 ? code : -1;
}

// The extended keys: their names (as key scripts write them) and scan codes.
EMSCRIPTEN_KEEPALIVE int cv_extended_count() {
  return static_cast<int>(chirovista::kExtendedKeys.size());
}
EMSCRIPTEN_KEEPALIVE const char* cv_extended_name(int i) {
  static std::array<std::string, chirovista::kExtendedKeys.size()> names;
  auto& name = names[static_cast<std::size_t>(i)];
  name = chirovista::kExtendedKeys[static_cast<std::size_t>(i)].name;
  return name.c_str();
}
EMSCRIPTEN_KEEPALIVE int cv_extended_scan(int i) {
  return chirovista::kExtendedKeys[static_cast<std::size_t>(i)].scan;
}

// How the page packs an extended key: this bit and the scan code.
EMSCRIPTEN_KEEPALIVE int cv_key_extended_bit() {
  return chirovista::kExtendedBit;
}

// What is said at the last idle point: its lines, each ended by a line
// feed but the last; empty when nothing is new.
EMSCRIPTEN_KEEPALIVE const char* cv_news() {
  return chirovista::TheScreen().news.c_str();
}
// The same as a voice says it: its signs in words, for the live region.
EMSCRIPTEN_KEEPALIVE const char* cv_news_spoken() {
  return chirovista::TheScreen().spoken_news.c_str();
}
// The name of the picture on the screen; empty: none known.
EMSCRIPTEN_KEEPALIVE const char* cv_picture_name() {
  return chirovista::TheScreen().picture.c_str();
}
// The screen's rows of words, one a line, as the text view shows them.
EMSCRIPTEN_KEEPALIVE const char* cv_screen_words() {
  return chirovista::TheScreen().word_rows.c_str();
}

// The size of cv_frame_rgb's frame, in bytes.
EMSCRIPTEN_KEEPALIVE int cv_frame_bytes() {
  return static_cast<int>(chirovista::TheScreen().rgb.size());
}

// The exit status of a run that refused what it was given (a link's keys
// or date), which the page answers with the same page without them.
EMSCRIPTEN_KEEPALIVE int cv_exit_usage() { return chirovista::kExitUsage; }

// A number-row key by its place (its digit), the layout typing `typed`
// there, Shift, AltGr or another modifier held (`modified`): the key the
// program is given for it, packed, or -1 where it is the layout's own.
EMSCRIPTEN_KEEPALIVE int cv_number_row_key(int place, int typed, int modified) {
  const auto key = chirovista::NumberRowKey(place, static_cast<char32_t>(typed),
                                            modified != 0);
  return key ? chirovista::PackedKey(*key) : -1;
}

// A key named as key scripts name it ("Enter", "Esc", "F1"), packed as the
// page packs keys; -1 for a name no script takes.
EMSCRIPTEN_KEEPALIVE int cv_key_named(const char* name) {
  const auto key = chirovista::KeyNamed(name);
  return key ? chirovista::PackedKey(*key) : -1;
}

// Memory for the page to hand the program bytes in.
EMSCRIPTEN_KEEPALIVE void* cv_alloc(int size) {
  return std::malloc(static_cast<std::size_t>(size));
}
EMSCRIPTEN_KEEPALIVE void cv_release(void* bytes) { std::free(bytes); }

// A printout's `size` bytes at `bytes` as the page lays them out: UTF-8
// text, each sheet's lines ended by a line feed but its last, a form feed
// between sheets. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* cv_printout_sheets(const std::uint8_t* bytes,
                                                    int size) {
  chirovista::PagePrintout& printout = chirovista::ThePrintout();
  printout.text.clear();
  printout.reading.clear();
  const std::vector<chirovista::Sheet> sheets =
      chirovista::SplitSheets(bytes, static_cast<std::size_t>(size));
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    if (s > 0) {
      printout.text += '\f';
      printout.reading += '\f';
    }
    for (std::size_t l = 0; l < sheets[s].size(); ++l) {
      if (l > 0) {
        printout.text += '\n';
        printout.reading += '\n';
      }
      const std::string line = chirovista::Cp437ToUtf8(sheets[s][l]);
      printout.text += line;
      if (chirovista::ReadableWords(line).empty()) {
        printout.reading += 's';
      } else if (const auto title = chirovista::ReadSectionBanner(line)) {
        // A banner is ASCII: its bytes are its characters.
        printout.reading += "h " + std::to_string(title->begin) + ' ' +
                            std::to_string(title->end);
      } else {
        printout.reading += 't';
      }
    }
  }
  return printout.text.c_str();
}

// How a screen reader meets each line of the last cv_printout_sheets'
// text, in its order and with its separators: "s" a line with nothing to
// read (blank, a rule, stars), "h B E" a section's banner whose title's
// words are its characters B to E (not included), "t" any other.
EMSCRIPTEN_KEEPALIVE const char* cv_printout_reading() {
  return chirovista::ThePrintout().reading.c_str();
}

// The printer switch: its positions, by the number paperState gives.
EMSCRIPTEN_KEEPALIVE int cv_paper_switch_count() {
  return static_cast<int>(chirovista::kPaperSwitch.size());
}
EMSCRIPTEN_KEEPALIVE const char* cv_paper_switch_label(int i) {
  return chirovista::kPaperSwitch[static_cast<std::size_t>(i)].label;
}

}  // extern "C"
