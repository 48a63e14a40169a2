#include "platform/terminal/term_caps.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

// terminfo's names are macros (lines, columns): included last, used here
// alone.
#include <term.h>

namespace chirovista {
namespace {

// A string capability without its padding ($<5>): the delays were for
// terminals of the past, and nothing here sends at a baud rate.
std::string Unpadded(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// The capability `name` of the current entry; empty when it has none.
std::string StringCap(const char* name) {
  // tigetstr takes a char* it never writes to.
  const char* text = tigetstr(const_cast<char*>(name));
  // (char*)-1 says the name is no string capability.
  if (text == nullptr || reinterpret_cast<std::intptr_t>(text) == -1) {
    return {};
  }
  return Unpadded(text);
}

// `cap` with the number `n` put in; empty when `cap` is.
std::string WithNumber(const std::string& cap, int n) {
  if (cap.empty()) return {};
  const char* text = tiparm(cap.c_str(), n);
  return text == nullptr ? std::string() : std::string(text);
}

// The ANSI forms of the 16 colours (SGR 30-37, 90-97 and 40-47, 100-107).
void SetAnsiColours(TermCaps& caps) {
  for (int c = 0; c < 16; ++c) {
    const std::size_t i = static_cast<std::size_t>(c);
    const int fg = c < 8 ? 30 + c : 90 + c - 8;
    caps.foreground[i] = "\x1b[" + std::to_string(fg) + "m";
    caps.background[i] = "\x1b[" + std::to_string(fg + 10) + "m";
  }
}

}  // namespace

std::string TermCaps::MoveTo(int row, int column) const {
  if (move.empty()) return {};
  const char* text = tiparm(move.c_str(), row, column);
  return text == nullptr ? std::string() : std::string(text);
}

bool CanPlaceText(const TermCaps& caps) { return !caps.move.empty(); }

TermCaps AnsiCaps(TermColours colours) {
  TermCaps caps;
  caps.colours = colours;
  caps.enter_screen = "\x1b[?1049h";
  caps.leave_screen = "\x1b[?1049l";
  caps.hide_cursor = "\x1b[?25l";
  caps.show_cursor = "\x1b[?25h";
  caps.wrap_off = "\x1b[?7l";
  caps.wrap_on = "\x1b[?7h";
  caps.clear = "\x1b[H\x1b[2J";
  caps.plain = "\x1b[0m";
  caps.bold = "\x1b[1m";
  caps.reverse = "\x1b[7m";
  caps.move = "\x1b[%i%p1%d;%p2%dH";
  if (colours != TermColours::kNone) SetAnsiColours(caps);
  return caps;
}

std::optional<TermCaps> ReadTermCaps(const char* term, const char* colorterm,
                                     bool utf8, std::optional<bool> braille) {
  int error = 0;
  // No output descriptor: the size is asked of the terminal itself, later.
  if (term == nullptr || setupterm(term, -1, &error) != 0) return std::nullopt;
  TermCaps caps;
  caps.utf8 = utf8;
  caps.enter_screen = StringCap("smcup");
  caps.leave_screen = StringCap("rmcup");
  caps.hide_cursor = StringCap("civis");
  caps.show_cursor = StringCap("cnorm");
  caps.wrap_off = StringCap("rmam");
  caps.wrap_on = StringCap("smam");
  caps.clear = StringCap("clear");
  caps.plain = StringCap("sgr0");
  caps.bold = StringCap("bold");
  caps.reverse = StringCap("rev");
  caps.move = StringCap("cup");
  // Writing the last cell of such a terminal scrolls its screen up.
  caps.last_cell_scrolls = caps.wrap_off.empty() &&
                           tigetflag(const_cast<char*>("am")) > 0 &&
                           tigetflag(const_cast<char*>("xenl")) <= 0;
  const int count = tigetnum(const_cast<char*>("colors"));
  const std::string setaf = StringCap("setaf");
  const std::string setab = StringCap("setab");
  if (setaf.empty() || setab.empty() || count < 8) {
    caps.colours = TermColours::kNone;
  } else {
    caps.colours = count >= 16 ? TermColours::k16 : TermColours::k8;
    for (int c = 0; c < std::min(count, 16); ++c) {
      caps.foreground[static_cast<std::size_t>(c)] = WithNumber(setaf, c);
      caps.background[static_cast<std::size_t>(c)] = WithNumber(setab, c);
    }
    const std::string_view depth = colorterm == nullptr ? "" : colorterm;
    if (depth == "truecolor" || depth == "24bit") {
      caps.colours = TermColours::k24Bit;
    }
  }
  // The Linux console's fonts have no braille patterns.
  const bool console = std::string_view(term).starts_with("linux");
  caps.picture = utf8 && braille.value_or(!console) ? PictureGlyphs::kBraille
                                                    : PictureGlyphs::kBlanks;
  del_curterm(cur_term);
  return caps;
}

}  // namespace chirovista
