#include "options.h"

#include <array>
#include <charconv>
#include <string_view>

#include "platform/devices/message.h"

namespace chirovista {
namespace {

std::optional<int> PositiveInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end ||
      value < 1) {
    return std::nullopt;
  }
  return value;
}

// Takes the option's value (empty for a flag) into the options; returns a
// one-line problem, or an empty text when the value is good.
using Apply = std::string (*)(const std::string& value, Options& options);

struct OptionEntry {
  std::string_view name;
  std::string_view value_name;  // empty for a flag
  std::string_view help;        // lines after the first are indented
  Apply apply;
};

constexpr std::array kOptions{
    OptionEntry{"--headless", "",
                "no window and no sound; keys come from --keys or\n"
                "--keys-file; time is virtual",
                [](const std::string&, Options& o) {
                  o.headless = true;
                  return std::string();
                }},
    OptionEntry{"--terminal", "",
                "draw in this terminal (over SSH, on the console):\n"
                "text as text, the picture in braille patterns\n"
                "(blanks on the Linux console), tones as the bell,\n"
                "what TERM's terminfo entry has; a terminal that\n"
                "cannot place text (TERM=dumb) gives --plain",
                [](const std::string&, Options& o) {
                  o.terminal = true;
                  return std::string();
                }},
    OptionEntry{"--plain", "",
                "lines for screen readers, braille and pipes: at\n"
                "each wait what changed on the screen, on stdout;\n"
                "keys from stdin as they come (a line end is\n"
                "Enter); no escape sequences, no picture",
                [](const std::string&, Options& o) {
                  o.plain = true;
                  return std::string();
                }},
    OptionEntry{"--picture", "STYLE",
                "terminal: the picture in braille (2 x 4 dots a\n"
                "cell, where the font has them) or blanks (a\n"
                "colour a cell, as every console font can show;\n"
                "the default on the Linux console)",
                [](const std::string& v, Options& o) {
                  if (v != "braille" && v != "blanks") {
                    return "--picture takes braille or blanks, not " +
                           Printable(v);
                  }
                  o.braille = v == "braille";
                  return std::string();
                }},
    OptionEntry{"--keys", "SCRIPT", "keys to type, in key script notation",
                [](const std::string& v, Options& o) {
                  o.keys = v;
                  return std::string();
                }},
    OptionEntry{"--keys-file", "FILE", "the key script, read from FILE",
                [](const std::string& v, Options& o) {
                  o.keys_file = v;
                  return std::string();
                }},
    OptionEntry{"--trace", "DIR",
                "write screen-NNNN.png/.txt at every wait and\n"
                "events.log into DIR (created if missing)",
                [](const std::string& v, Options& o) {
                  if (v.empty())
                    return std::string("option --trace needs a directory");
                  o.trace_dir = v;
                  return std::string();
                }},
    OptionEntry{"--printer", "TARGET", kPrinterTargetForms,
                [](const std::string& v, Options& o) {
                  auto destination = PrinterDestination::Parse(v);
                  if (auto* problem = std::get_if<std::string>(&destination)) {
                    return *problem;
                  }
                  o.printer =
                      std::get<PrinterDestination>(std::move(destination));
                  return std::string();
                }},
    OptionEntry{"--paper", "letter|a4",
                "the sheet of PDF and print queue printouts\n(default letter)",
                [](const std::string& v, Options& o) {
                  if (v == "letter") {
                    o.paper = Paper::kLetter;
                  } else if (v == "a4") {
                    o.paper = Paper::kA4;
                  } else {
                    return "--paper " + Printable(v) +
                           " is neither letter nor a4";
                  }
                  return std::string();
                }},
    OptionEntry{"--date", "YYYY-MM-DD", "the date to print instead of today's",
                [](const std::string& v, Options& o) {
                  o.date = ParseIsoDate(v);
                  if (!o.date) {
                    return "--date " + Printable(v) +
                           " is not a date of the form YYYY-MM-DD that exists";
                  }
                  return std::string();
                }},
    OptionEntry{"--no-ega", "", "behave as if the display had no graphics mode",
                [](const std::string&, Options& o) {
                  o.no_ega = true;
                  return std::string();
                }},
    OptionEntry{"--scale", "N",
                "window: N times 640 x 480 (640 x 350\nwith --aspect square)",
                [](const std::string& v, Options& o) {
                  const auto scale = PositiveInt(v);
                  if (!scale || *scale > 16) {
                    return "--scale " + Printable(v) +
                           " is not a whole number from 1 to 16";
                  }
                  o.scale = *scale;
                  return std::string();
                }},
    OptionEntry{"--fullscreen", "",
                "window: start in full screen (Alt+Enter toggles)",
                [](const std::string&, Options& o) {
                  o.fullscreen = true;
                  return std::string();
                }},
    OptionEntry{"--aspect", "4:3|square", "window: pixel aspect (default 4:3)",
                [](const std::string& v, Options& o) {
                  if (v == "4:3") {
                    o.aspect = PixelAspect::k4By3;
                  } else if (v == "square") {
                    o.aspect = PixelAspect::kSquare;
                  } else {
                    return "--aspect " + Printable(v) +
                           " is neither 4:3 nor square";
                  }
                  return std::string();
                }},
    OptionEntry{"--mute", "", "window: no tones (speech goes on)",
                [](const std::string&, Options& o) {
                  o.mute = true;
                  return std::string();
                }},
    OptionEntry{"--speech", "",
                "window: say what changes on the screen through\n"
                "speech-dispatcher, with no screen reader running",
                [](const std::string&, Options& o) {
                  o.speech = true;
                  return std::string();
                }},
    OptionEntry{"--no-speech", "",
                "window: say nothing, even where a screen reader\n"
                "runs (it speaks by itself there)",
                [](const std::string&, Options& o) {
                  o.no_speech = true;
                  return std::string();
                }},
    OptionEntry{"--help", "", "this text, and exit (also -h)",
                [](const std::string&, Options& o) {
                  o.help = true;
                  return std::string();
                }},
    OptionEntry{"--version", "", "the version, and exit",
                [](const std::string&, Options& o) {
                  o.version = true;
                  return std::string();
                }},
};

constexpr std::size_t kHelpColumn = 24;

const OptionEntry* FindOption(std::string_view name) {
  if (name == "-h") name = "--help";
  for (const OptionEntry& entry : kOptions) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

std::string MakeUsage() {
  std::string text =
      "Usage: chirovista [OPTIONS]\n"
      "Read the lines of your left hand and get a written analysis on "
      "screen\n"
      "and on paper. With no options the program opens its window.\n"
      "\n"
      "Options:\n";
  for (const OptionEntry& entry : kOptions) {
    std::string head = "  " + std::string(entry.name);
    if (!entry.value_name.empty()) head += " " + std::string(entry.value_name);
    head.resize(std::max(head.size() + 1, kHelpColumn), ' ');
    text += head;
    for (const char c : entry.help) {
      text += c;
      if (c == '\n') text += std::string(kHelpColumn, ' ');
    }
    text += '\n';
  }
  text +=
      "\n"
      "In a terminal: over SSH, ssh -t HOST chirovista --terminal; with a\n"
      "console screen reader or a braille display, chirovista --plain.\n"
      "\n"
      "Key scripts: a printable character is that key; {Enter} {Esc} {Space}\n"
      "{Tab} {Backspace} {LBrace} {RBrace} {LBracket} {RBracket} {Ctrl-A}..\n"
      "{Ctrl-Z} {Code:N} {F1}..{F10} {Up} {Down} {Left} {Right} {Home} {End}\n"
      "{PgUp} {PgDn} {Ins} {Del} {Scan:N}; [ ... ] types its keys at once;\n"
      "{printer:on|off|paper-out|fault|unplugged|fail-after:N} sets the\n"
      "simulated printer.\n"
      "\n"
      "Exit status: 0 normal end, 1 after a device failure report, a failed\n"
      "print command, print job or trace, 2 bad command line or key script,\n"
      "3 key script used up, 129/130/131/143 after SIGHUP/SIGINT/SIGQUIT/\n"
      "SIGTERM.\n";
  return text;
}

}  // namespace

const std::string& UsageText() {
  static const std::string text = MakeUsage();
  return text;
}

std::string VersionText() {
  return std::string("chirovista ") + CHIROVISTA_VERSION + "\n";
}

std::variant<Options, std::string> ParseOptions(
    const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inline_value;
    if (const auto eq = name.find('=');
        name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inline_value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const OptionEntry* entry = FindOption(name);
    if (entry == nullptr)
      return "unknown option " + Printable(name) + " (see --help)";
    std::string value;
    if (!entry->value_name.empty()) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return "option " + Printable(name) + " needs a value";
      }
    } else if (inline_value) {
      return "option " + Printable(name) + " takes no value";
    }
    if (std::string problem = entry->apply(value, options); !problem.empty()) {
      return problem;
    }
  }
  if (options.keys && options.keys_file) {
    return "give either --keys or --keys-file, not both";
  }
  if (options.speech && options.no_speech) {
    return "give either --speech or --no-speech, not both";
  }
  if (int{options.headless} + int{options.terminal} + int{options.plain} > 1) {
    return "give at most one of --headless, --terminal and --plain";
  }
  return options;
}

}  // namespace chirovista
