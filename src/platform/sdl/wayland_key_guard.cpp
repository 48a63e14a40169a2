// SDL's Wayland driver (2.26, Debian 12) looks up the keysyms of a key from
// a virtual keyboard (wtype, an on-screen keyboard, a remote desktop) by the
// layout the compositor last named, which may be past the layouts of the
// keyboard's own keymap when a new one types at once: the lookup then reads
// past the key's table and the window crashes. The window module defines
// the lookup SDL calls, so that it goes through here first: a layout out of
// range wraps as the keymap's own keys do (modulo their layouts), and a
// missing keymap or key gives no keysyms.
#include <dlfcn.h>

#include <cstdint>

struct xkb_keymap;

namespace {

using SymsByLevel = int (*)(xkb_keymap*, std::uint32_t, std::uint32_t,
                            std::uint32_t, const std::uint32_t**);
using LayoutsForKey = std::uint32_t (*)(xkb_keymap*, std::uint32_t);

template <typename F>
F Next(const char* name) {
  void* found = ::dlvsym(RTLD_NEXT, name, "V_0.5.0");
  if (found == nullptr) found = ::dlsym(RTLD_NEXT, name);
  return reinterpret_cast<F>(found);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int
xkb_keymap_key_get_syms_by_level(xkb_keymap* keymap, std::uint32_t key,
                                 std::uint32_t layout, std::uint32_t level,
                                 const std::uint32_t** syms) {
  static const auto real =
      Next<SymsByLevel>("xkb_keymap_key_get_syms_by_level");
  static const auto layouts =
      Next<LayoutsForKey>("xkb_keymap_num_layouts_for_key");
  if (syms != nullptr) *syms = nullptr;
  if (keymap == nullptr || real == nullptr || layouts == nullptr) return 0;
  const std::uint32_t count = layouts(keymap, key);
  if (count == 0) return 0;
  return real(keymap, key, layout % count, level, syms);
}
