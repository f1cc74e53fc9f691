#include "cli/Args.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Json.h"
#include "rtl/Utf.h"

namespace {

using Args = std::vector<std::string>;

// A command with the option kinds urlkit has: flags, a short option with a
// value, a repeatable one with a value, and a long one with a value.
struct Command {
  CLI::App App{"test", "cmd"};
  bool Flag = false, Zero = false;
  int Jobs = 0;
  std::vector<std::string> Sets;
  std::string File;
  Command() {
    App.add_flag("-z,--null", Zero);
    App.add_flag("--flag", Flag);
    App.add_option("-j,--jobs", Jobs);
    App.add_option("-s,--set", Sets)->allow_extra_args(false);
    App.add_option("--file", File);
  }
};

TEST(SplitCommandArgs, OptionsAndTheirValuesApartFromOperandsAsWritten) {
  struct Case {
    Args in, options, operands;
    std::optional<std::string> unknown = {};
  } const cases[] = {
      {{}, {}, {}},
      {{"[a,b]", "[]", "a=b", "\"q\"", "'q'", "++", "parse", "", "-"},
       {},
       {"[a,b]", "[]", "a=b", "\"q\"", "'q'", "++", "parse", "", "-"}},
      {{"x", "--flag", "y"}, {"--flag"}, {"x", "y"}},
      {{"-j", "4", "x"}, {"-j", "4"}, {"x"}},   // the value is the next argument
      {{"-j4", "x"}, {"-j4"}, {"x"}},           // or the rest of the cluster
      {{"-zj", "4", "x"}, {"-zj", "4"}, {"x"}}, // a flag, then an option with a value
      {{"-zj4", "x"}, {"-zj4"}, {"x"}},
      {{"--jobs=4", "x"}, {"--jobs=4"}, {"x"}},
      {{"--jobs", "4", "x"}, {"--jobs", "4"}, {"x"}},
      {{"-s", "path=/[a,b]/", "-s", "--"}, {"-s", "path=/[a,b]/", "-s", "--"}, {}}, // values whatever they hold
      {{"--file", "-", "x"}, {"--file", "-"}, {"x"}},
      {{"-5", "x"}, {}, {"-5", "x"}}, // no option -5: a negative number
      {{"x", "--", "-z", "--flag", "--", "++"}, {}, {"x", "-z", "--flag", "--", "++"}},
      {{"--bogus", "x", "-q"}, {"--bogus", "-q"}, {"x"}, "--bogus"}, // for CLI11 to report, and named
      {{"--bogus=-j", "x"}, {"--bogus=-j"}, {"x"}, "--bogus"},
      {{"-zqj", "4"}, {"-zqj"}, {"4"}, "-q"}, // the cluster ends at the unknown letter
      {{"-j"}, {"-j"}, {}},                   // the value missing: CLI11 reports it
  };
  for (const auto& c : cases) {
    Command cmd;
    const urlkit::TCommandArgs split = urlkit::SplitCommandArgs(cmd.App, c.in);
    EXPECT_EQ(split.Options, c.options) << ::testing::PrintToString(c.in);
    EXPECT_EQ(split.Operands, c.operands) << ::testing::PrintToString(c.in);
    EXPECT_EQ(split.UnknownOption, c.unknown) << ::testing::PrintToString(c.in);
  }
}

TEST(SplitArguments, FindsTheCommandAndKeepsItsOperandsFromTheParser) {
  CLI::App app{"test", "urlkit"};
  app.set_version_flag("--version", "0");
  bool strict = false;
  app.add_subcommand("parse")->add_flag("--strict", strict);
  app.add_subcommand("get");
  struct Case {
    Args in, parser, operands;
    std::optional<std::string> unknown;
    std::string command;
    std::optional<std::string> unknownOption = {};
  } const cases[] = {
      {{}, {}, {}, {}, ""},
      {{"--version"}, {"--version"}, {}, {}, ""},
      {{"-h", "parse", "--strict", "[a]", "--", "-x"}, {"-h", "parse", "--strict"}, {"[a]", "-x"}, {}, "parse"},
      {{"get", "parse", "get"}, {"get"}, {"parse", "get"}, {}, "get"}, // command names as operands
      {{"--bogus", "parse"}, {"--bogus", "parse"}, {}, {}, "parse", "--bogus"},
      {{"parse", "--strcit", "-x"}, {"parse", "--strcit", "-x"}, {}, {}, "parse", "--strcit"}, // the first
      {{"--", "parse"}, {"--", "parse"}, {}, {}, ""},
      {{"bogus", "parse"}, {}, {}, "bogus", ""},
      {{"--bogus", "bogus"}, {}, {}, "bogus", "", "--bogus"},
      {{"", "x"}, {}, {}, "", ""},
      {{"-", "x"}, {}, {}, "-", ""},
  };
  for (const auto& c : cases) {
    const urlkit::TArguments split = urlkit::SplitArguments(app, c.in);
    EXPECT_EQ(split.ForParser, c.parser) << ::testing::PrintToString(c.in);
    EXPECT_EQ(split.Operands, c.operands) << ::testing::PrintToString(c.in);
    EXPECT_EQ(split.UnknownCommand, c.unknown) << ::testing::PrintToString(c.in);
    EXPECT_EQ(split.Command, c.command) << ::testing::PrintToString(c.in);
    EXPECT_EQ(split.UnknownOption, c.unknownOption) << ::testing::PrintToString(c.in);
  }
}

TEST(AppendJsonString, EscapesWhatJsonRequiresAndKeepsTheRest) {
  using namespace std::string_literals;
  struct Case {
    std::u16string text;
    std::string json;
  } const cases[] = {
      {u"", "\"\""},
      {u"plain /a?b", "\"plain /a?b\""},
      {u"\"\\", "\"\\\"\\\\\""},
      {u"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {u"\0\x01\x1f"s, "\"\\u0000\\u0001\\u001f\""},
      {u"\x7f", "\"\x7f\""},
      {u"\u00e9\u65e5\U0001F600", "\"\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\""},
      {u"a\xD800"
       u"b\xDC00",
       "\"a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\""}, // lone surrogates: U+FFFD
      {u"\u00e9\"\u00e9", "\"\xC3\xA9\\\"\xC3\xA9\""},
  };
  for (const auto& c : cases) {
    std::string out = ">";
    urlkit::AppendJsonString(out, c.text);
    EXPECT_EQ(out, ">" + c.json);
  }
}

// The writer stands in for a JSON library's dump, so its bytes must be the
// library's.
std::string LibraryJson(std::u16string_view AText) {
  return nlohmann::json(rtl::Utf16ToUtf8(AText)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Every code unit below U+0100 alone, then seeded random texts of
// controls, quotes, non-ASCII and surrogates, halves included, long
// enough for the blocks of eight units the writer looks through and for
// the last block, which overlaps the one before.
TEST(AppendJsonString, GivesTheBytesOfTheJsonLibrary) {
  for (char16_t c = 0; c < 0x100; ++c) {
    std::string out;
    urlkit::AppendJsonString(out, std::u16string(1, c));
    EXPECT_EQ(out, LibraryJson(std::u16string(1, c))) << int(c);
  }
  constexpr char16_t kUnits[] = {u'\0', u'\x01', u'\n',   u'\x1f',   u' ',      u'"',      u'\\',     u'a',
                                 u'/',  u'\x7f', u'\x80', u'\u00e9', u'\u65e5', u'\xD83D', u'\xDE00', u'\xFFFD'};
  std::mt19937 random(20261221);
  for (int round = 0; round < 2000; ++round) {
    std::u16string text(random() % 40, u' ');
    // Mostly plain, so that long runs come up between the escapes.
    for (char16_t& c : text)
      c = round % 2 ? kUnits[random() % std::size(kUnits)] : random() % 8 ? u'a' : kUnits[random() % std::size(kUnits)];
    std::string out;
    urlkit::AppendJsonString(out, text);
    EXPECT_EQ(out, LibraryJson(text));
  }
}

// One unit at every place of plain texts of every length up to five
// blocks: each kind that JSON escapes, and the first ones it does not.
TEST(AppendJsonString, AnEscapeAtEveryPlace) {
  for (std::size_t n = 1; n <= 40; ++n) {
    for (std::size_t at = 0; at < n; ++at) {
      for (const char16_t c : {u'"', u'\\', u'\0', u'\x1f', u' ', u'\x7f', u'\u00e9', u'\uffff'}) {
        std::u16string text(n, u'p');
        text[at] = c;
        std::string out;
        urlkit::AppendJsonString(out, text);
        EXPECT_EQ(out, LibraryJson(text)) << n << ", " << at << ", " << int(c);
      }
    }
  }
}

// A long text is written in pieces of 4096 units: a surrogate pair, an
// escape or a lone surrogate at each place around the end of a piece.
TEST(AppendJsonString, LongTextsAcrossTheEndsOfThePieces) {
  for (std::size_t before = 4093; before <= 4097; ++before) {
    for (const std::u16string_view tail : {u"\xD83D\xDE00z", u"\"\n", u"\xD83Dz", u"\xDE00"}) {
      std::u16string text(before, u'a');
      text.append(tail).append(5000, u'\u00e9');
      std::string out;
      urlkit::AppendJsonString(out, text);
      EXPECT_EQ(out, LibraryJson(text)) << before;
    }
  }
}

// A line of many pieces grows its room as it goes, from an empty buffer,
// and a shorter line in the same buffer after it is only that line.
TEST(TJsonLine, GrowsItsRoomAndStartsEachLineAtTheStart) {
  std::string buffer;
  std::string expected;
  {
    urlkit::TJsonLine line(buffer);
    for (int i = 0; i < 200; ++i) {
      const std::u16string text(static_cast<std::size_t>(i), i % 3 ? u'x' : u'\n');
      line.Raw(",").String(text);
      expected += ",";
      urlkit::AppendJsonString(expected, text);
    }
    EXPECT_EQ(line.Text(), expected);
  }
  urlkit::TJsonLine line(buffer);
  EXPECT_EQ(line.Raw("{").String(u"a\"b").Raw("}").Text(), "{\"a\\\"b\"}");
}

} // namespace
