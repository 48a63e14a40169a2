// The key script notation.
#include "platform/devices/key_script.h"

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

std::vector<Key> Keys(const KeyScript& script, std::size_t stroke) {
  const auto keys = script.StrokeKeys(stroke);
  return {keys.begin(), keys.end()};
}

TEST(KeyScript, KeysBurstsAndDirectives) {
  const KeyScript script = Parse(
      " a {enter}[12{ESC}] {printer:off}{F1}{ctrl-c}{Code:200}{Scan:99}"
      "{LBrace}[]{printer:fail-after:17} ");
  ASSERT_EQ(script.stroke_count(), 9u);
  EXPECT_EQ(Keys(script, 0), std::vector<Key>{Key::Char('a')});
  EXPECT_EQ(Keys(script, 1), std::vector<Key>{Key::Char(13)});
  EXPECT_EQ(Keys(script, 2),
            (std::vector<Key>{Key::Char('1'), Key::Char('2'), Key::Char(27)}));
  EXPECT_EQ(Keys(script, 3), std::vector<Key>{Key::Extended(59)});
  EXPECT_EQ(Keys(script, 4), std::vector<Key>{Key::Char(3)});
  EXPECT_EQ(Keys(script, 5), std::vector<Key>{Key::Char(200)});
  EXPECT_EQ(Keys(script, 6), std::vector<Key>{Key::Extended(99)});
  EXPECT_EQ(Keys(script, 7), std::vector<Key>{Key::Char('{')});
  EXPECT_TRUE(Keys(script, 8).empty());  // an empty burst is still a stroke
  ASSERT_EQ(script.directives.size(), 2u);
  EXPECT_EQ(script.directives[0].state, PrinterState::kOff);
  EXPECT_EQ(script.directives[0].before_stroke, 3u);
  // After the last key: applied once the script is used up.
  EXPECT_EQ(script.directives[1].state, PrinterState::kFailAfter);
  EXPECT_EQ(script.directives[1].bytes, 17);
  EXPECT_EQ(script.directives[1].before_stroke, 9u);
}

TEST(KeyScript, ALongScriptCostsAFewBytesAKey) {
  const KeyScript script =
      Parse(std::string(100'000, 'x') + "[" + std::string(100'000, 'y') + "]");
  ASSERT_EQ(script.stroke_count(), 100'001u);
  const std::size_t bytes =
      script.keys.capacity() * sizeof(Key) +
      script.stroke_ends.capacity() * sizeof(std::uint32_t);
  EXPECT_LT(bytes, 200'000u * 12);
}

TEST(KeyScript, ErrorsAreOneShortLine) {
  // An unclosed brace at the start of a long script, and a token with line
  // breaks and bytes that are not ASCII.
  auto long_script = ParseKeyScript("{Enter" + std::string(200'000, 'a'));
  ASSERT_TRUE(std::holds_alternative<KeyScriptError>(long_script));
  const std::string described =
      DescribeKeyScriptError(std::get<KeyScriptError>(long_script));
  EXPECT_EQ(
      described,
      "key script, position 1, {Enteraaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa..."
      ": a brace that is never closed");
  auto broken = ParseKeyScript("ab{Ent\ner\r\xC3\xA9}");
  ASSERT_TRUE(std::holds_alternative<KeyScriptError>(broken));
  EXPECT_EQ(
      DescribeKeyScriptError(std::get<KeyScriptError>(broken)),
      "key script, position 3, {Ent\\x0aer\\x0d\\xc3\\xa9}: an unknown key "
      "name");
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
    ASSERT_EQ(script.stroke_count(), 1u) << KeyName(key);
    EXPECT_EQ(Keys(script, 0), std::vector<Key>{key}) << KeyName(key);
    const Key extended = Key::Extended(static_cast<std::uint8_t>(code));
    EXPECT_EQ(Keys(Parse(KeyName(extended)), 0), std::vector<Key>{extended});
  }
  EXPECT_EQ(KeyName(Key::Char(13)), "{Enter}");
  EXPECT_EQ(KeyName(Key::Extended(72)), "{Up}");
  EXPECT_EQ(KeyName(Key::Char(1)), "{Ctrl-A}");
  EXPECT_EQ(KeyName(Key::Char('{')), "{LBrace}");
}

}  // namespace
}  // namespace chirovista
