// The key script notation.
#include "platform/key_script.h"

#include <gtest/gtest.h>

#include <variant>

namespace chirovista {
namespace {

KeyScript Parse(std::string_view text) {
  auto result = ParseKeyScript(text);
  if (auto* error = std::get_if<KeyScriptError>(&result)) {
    ADD_FAILURE() << text << ": position " << error->position << " "
                  << error->token << ": " << error->problem;
    return {};
  }
  return std::get<KeyScript>(result);
}

TEST(KeyScript, KeysBurstsAndDirectives) {
  const KeyScript script = Parse(
      " a {enter}[12{ESC}] {printer:off}{F1}{ctrl-c}{Code:200}{Scan:99}"
      "{LBrace}{printer:fail-after:17} ");
  ASSERT_EQ(script.strokes.size(), 8u);
  EXPECT_EQ(script.strokes[0].keys, std::vector<Key>{Key::Char('a')});
  EXPECT_EQ(script.strokes[1].keys, std::vector<Key>{Key::Char(13)});
  EXPECT_EQ(script.strokes[2].keys,
            (std::vector<Key>{Key::Char('1'), Key::Char('2'), Key::Char(27)}));
  ASSERT_EQ(script.strokes[3].directives.size(), 1u);
  EXPECT_EQ(script.strokes[3].directives[0].state, PrinterState::kOff);
  EXPECT_EQ(script.strokes[3].keys, std::vector<Key>{Key::Extended(59)});
  EXPECT_EQ(script.strokes[4].keys, std::vector<Key>{Key::Char(3)});
  EXPECT_EQ(script.strokes[5].keys, std::vector<Key>{Key::Char(200)});
  EXPECT_EQ(script.strokes[6].keys, std::vector<Key>{Key::Extended(99)});
  EXPECT_EQ(script.strokes[7].keys, std::vector<Key>{Key::Char('{')});
  ASSERT_EQ(script.trailing.size(), 1u);
  EXPECT_EQ(script.trailing[0].state, PrinterState::kFailAfter);
  EXPECT_EQ(script.trailing[0].bytes, 17);
}

TEST(KeyScript, MalformedScriptsNameThePositionAndToken) {
  struct Case {
    const char* text;
    std::size_t position;
    const char* token;
  };
  const std::vector<Case> cases = {
      {"ab{Nope}", 3, "{Nope}"},
      {"{Enter", 1, "{Enter"},
      {"a]", 2, "]"},
      {"[a[b]]", 3, "["},
      {"[ab", 1, "["},
      {"x}", 2, "}"},
      {"{Code:256}", 1, "{Code:256}"},
      {"{Ctrl-1}", 1, "{Ctrl-1}"},
      {"{printer:sideways}", 1, "{printer:sideways}"},
      {"{printer:fail-after:-1}", 1, "{printer:fail-after:-1}"},
      {"a\x01", 2, "\x01"},
  };
  for (const Case& c : cases) {
    auto result = ParseKeyScript(c.text);
    ASSERT_TRUE(std::holds_alternative<KeyScriptError>(result)) << c.text;
    const auto& error = std::get<KeyScriptError>(result);
    EXPECT_EQ(error.position, c.position) << c.text;
    EXPECT_EQ(error.token, c.token) << c.text;
  }
}

TEST(KeyScript, NamesRoundTrip) {
  for (int code = 0; code < 256; ++code) {
    const Key key = Key::Char(static_cast<std::uint8_t>(code));
    const KeyScript script = Parse(KeyName(key));
    ASSERT_EQ(script.strokes.size(), 1u) << KeyName(key);
    EXPECT_EQ(script.strokes[0].keys[0], key) << KeyName(key);
    const Key extended = Key::Extended(static_cast<std::uint8_t>(code));
    EXPECT_EQ(Parse(KeyName(extended)).strokes[0].keys[0], extended);
  }
  EXPECT_EQ(KeyName(Key::Char(13)), "{Enter}");
  EXPECT_EQ(KeyName(Key::Extended(72)), "{Up}");
  EXPECT_EQ(KeyName(Key::Char(1)), "{Ctrl-A}");
  EXPECT_EQ(KeyName(Key::Char('{')), "{LBrace}");
}

}  // namespace
}  // namespace chirovista
