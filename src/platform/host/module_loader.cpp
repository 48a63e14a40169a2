#include "platform/host/module_loader.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/devices/message.h"

namespace chirovista {

const void* LoadModuleEntries(std::string_view name, const char* symbol,
                              std::string& why) {
  std::error_code ec;
  const std::string folder =
      std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  why.clear();
  for (const std::string& path :
       {Concat(folder, "/", name),
        Concat(folder, "/../lib/chirovista/modules/", name)}) {
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      // Each place's reason: the one that has the file says what is wrong.
      why = Concat(why, why.empty() ? "" : "; ", ::dlerror());
      continue;
    }
    if (const void* found = ::dlsym(module, symbol)) return found;
    why = Concat(why, why.empty() ? "" : "; ", path, " has no ", symbol);
  }
  return nullptr;
}

}  // namespace chirovista
