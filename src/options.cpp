#include "options.h"

#include <charconv>

namespace chirovista {

const char kUsageText[] =
    "Usage: chirovista [OPTIONS]\n"
    "Read the lines of your left hand and get a written analysis on screen\n"
    "and on paper. With no options the program opens its window.\n"
    "\n"
    "Options:\n"
    "  --headless            no window and no sound; keys come from --keys or\n"
    "                        --keys-file; time is virtual\n"
    "  --keys SCRIPT         keys to type, in key script notation\n"
    "  --keys-file FILE      the key script, read from FILE\n"
    "  --trace DIR           write screen-NNNN.png/.txt at every wait and\n"
    "                        events.log into DIR (created if missing)\n"
    "  --printer TARGET      a file or device to append printed bytes to, or\n"
    "                        |COMMAND ARGS to pipe them to a command run\n"
    "                        without a shell (default: "
    "chirovista-printout.txt)\n"
    "  --date YYYY-MM-DD     the date to print instead of today's\n"
    "  --no-ega              behave as if the display had no graphics mode\n"
    "  --scale N             window: N times 640 x 350\n"
    "  --fullscreen          window: start in full screen (Alt+Enter toggles)\n"
    "  --aspect 4:3|square   window: pixel aspect (default 4:3)\n"
    "  --mute                window: no sound\n"
    "  --help, --version     this text, or the version, and exit\n"
    "\n"
    "Key scripts: a printable character is that key; {Enter} {Esc} {Space}\n"
    "{Tab} {Backspace} {LBrace} {RBrace} {LBracket} {RBracket} {Ctrl-A}..\n"
    "{Ctrl-Z} {Code:N} {F1}..{F10} {Up} {Down} {Left} {Right} {Home} {End}\n"
    "{PgUp} {PgDn} {Ins} {Del} {Scan:N}; [ ... ] types its keys at once;\n"
    "{printer:on|off|paper-out|fault|unplugged|fail-after:N} sets the\n"
    "simulated printer.\n"
    "\n"
    "Exit status: 0 normal end, 1 after a device failure report, 2 bad\n"
    "command line or key script, 3 key script used up, 130/143 interrupted.\n";

const char kVersionText[] = "chirovista 1.0\n";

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

}  // namespace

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
    const bool takes_value = name == "--keys" || name == "--keys-file" ||
                             name == "--trace" || name == "--printer" ||
                             name == "--date" || name == "--scale" ||
                             name == "--aspect";
    std::string value;
    if (takes_value) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return "option " + name + " needs a value";
      }
    } else if (inline_value) {
      return "option " + name + " takes no value";
    }

    if (name == "--headless") {
      options.headless = true;
    } else if (name == "--keys") {
      options.keys = value;
    } else if (name == "--keys-file") {
      options.keys_file = value;
    } else if (name == "--trace") {
      if (value.empty()) return "option --trace needs a directory";
      options.trace_dir = value;
    } else if (name == "--printer") {
      if (value.empty() || value == "|") {
        return "option --printer needs a path or |COMMAND";
      }
      options.printer = value;
    } else if (name == "--date") {
      options.date = ParseIsoDate(value);
      if (!options.date)
        return "--date " + value +
               " is not a date of the form YYYY-MM-DD that exists";
    } else if (name == "--no-ega") {
      options.no_ega = true;
    } else if (name == "--scale") {
      const auto scale = PositiveInt(value);
      if (!scale || *scale > 16)
        return "--scale " + value + " is not a whole number from 1 to 16";
      options.scale = *scale;
    } else if (name == "--fullscreen") {
      options.fullscreen = true;
    } else if (name == "--aspect") {
      if (value == "4:3") {
        options.aspect = PixelAspect::k4By3;
      } else if (value == "square") {
        options.aspect = PixelAspect::kSquare;
      } else {
        return "--aspect " + value + " is neither 4:3 nor square";
      }
    } else if (name == "--mute") {
      options.mute = true;
    } else if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--version") {
      options.version = true;
    } else {
      return "unknown option " + name + " (see --help)";
    }
  }
  if (options.keys && options.keys_file) {
    return "give either --keys or --keys-file, not both";
  }
  return options;
}

}  // namespace chirovista
