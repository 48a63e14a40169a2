// libFuzzer target: the terminal's key decoder. The input is what a
// terminal sends, at once and one byte at a time. It checks that the
// decoder holds nothing back once the wait for a sequence's rest is over,
// gives no more keys than bytes, and gives the same keys however the bytes
// are split when no wait ran out between them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/term_keys.h"

namespace {

using chirovista::Key;
using chirovista::TermKeyDecoder;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

void Append(std::vector<Key>& keys, const std::vector<Key>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  TermKeyDecoder whole;
  whole.Feed(bytes);
  std::vector<Key> at_once = whole.Take(false);
  Append(at_once, whole.Take(true));
  if (whole.waiting()) Fail("bytes held after the wait is over");

  // (A CR LF that comes in one read is one Enter, as a terminal sends it
  // for one key: it stays together.)
  TermKeyDecoder split;
  std::vector<Key> one_by_one;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool pair =
        bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    split.Feed(bytes.substr(i, pair ? 2 : 1));
    if (pair) ++i;
    Append(one_by_one, split.Take(false));
  }
  Append(one_by_one, split.Take(true));
  if (split.waiting()) Fail("bytes held after the wait is over, split");

  if (at_once.size() > bytes.size()) Fail("more keys than bytes");
  if (at_once != one_by_one) Fail("the keys depend on how the bytes came");
  for (const Key& key : at_once) {
    if (key.extended && (key.code != 0 || key.scan == 0)) {
      Fail("an extended key with a code, or without a scan code");
    }
  }

  // A wait that runs out after each byte: an Esc alone is Esc at once.
  TermKeyDecoder hurried;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    hurried.Feed(bytes.substr(i, 1));
    // An unfinished sequence given up gives its bytes as keys of their own.
    hurried.Take(true);
    if (hurried.waiting()) Fail("bytes held after the wait is over, hurried");
  }
  return 0;
}
