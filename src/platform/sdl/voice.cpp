#include "platform/sdl/voice.h"

#include <dlfcn.h>
#include <libspeechd.h>

#include <cstdlib>

#include "platform/devices/message.h"

namespace chirovista {

// The client library's calls the voice makes, looked up once.
struct Voice::Library {
  decltype(&spd_open2) open = nullptr;
  decltype(&spd_close) close = nullptr;
  decltype(&spd_say) say = nullptr;
  decltype(&spd_cancel) cancel = nullptr;
  std::string problem;  // why the library cannot be had; empty when loaded
};

namespace {

constexpr const char* kClientLibrary = "libspeechd.so.2";

// The client library's reasons run over several lines.
std::string OneLine(std::string_view text) {
  std::string line;
  for (const char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (space && (line.empty() || line.back() == ' ')) continue;
    line += space ? ' ' : c;
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == '.')) {
    line.pop_back();
  }
  return line;
}

template <typename Call>
bool Find(void* library, const char* name, Call& call) {
  call = reinterpret_cast<Call>(dlsym(library, name));
  return call != nullptr;
}

}  // namespace

std::unique_ptr<Voice> Voice::Open(std::string& problem) {
  // Kept loaded for the life of the process, as its threads may be.
  static const Library library = [] {
    Library found;
    void* handle = dlopen(kClientLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      found.problem = why != nullptr ? why : kClientLibrary;
      return found;
    }
    if (!Find(handle, "spd_open2", found.open) ||
        !Find(handle, "spd_close", found.close) ||
        !Find(handle, "spd_say", found.say) ||
        !Find(handle, "spd_cancel", found.cancel)) {
      found.open = nullptr;
      found.problem = Concat(kClientLibrary, " lacks the calls of version 2");
    }
    return found;
  }();
  if (library.open == nullptr) {
    problem = library.problem;
    return nullptr;
  }
  char* error = nullptr;
  // The address is the user's (SPEECHD_ADDRESS, else the default socket);
  // a server not yet running is started, as every client of it does.
  SPDConnection* connection = library.open("chirovista", "window", nullptr,
                                           SPD_MODE_SINGLE, nullptr, 1, &error);
  if (connection == nullptr) {
    problem = OneLine(error != nullptr ? error : "it does not answer");
    std::free(error);
    return nullptr;
  }
  std::free(error);
  return std::unique_ptr<Voice>(new Voice(library, connection));
}

Voice::Voice(const Library& library, void* connection)
    : library_(library), connection_(connection) {}

Voice::~Voice() {
  // What is queued is still said: the server speaks it after the client
  // has gone, as the program's last words must be.
  library_.close(static_cast<SPDConnection*>(connection_));
}

void Voice::Say(std::string_view text, Kind kind) {
  if (text.empty()) return;
  const std::string copy(text);
  const std::lock_guard lock(guard_);
  library_.say(static_cast<SPDConnection*>(connection_),
               kind == Kind::kText ? SPD_TEXT : SPD_MESSAGE, copy.c_str());
  said_ = true;
}

void Voice::Stop() {
  const std::lock_guard lock(guard_);
  if (!said_) return;
  library_.cancel(static_cast<SPDConnection*>(connection_));
  said_ = false;
}

}  // namespace chirovista
