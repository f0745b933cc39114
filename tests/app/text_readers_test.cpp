/*
 * Pins the edge cases of the substring search, the replacing, the splitting and the integer
 * parsing of the text readers. The longer lists run as tables, and a failing row prints its input.
 * The strict and the lenient integer parser are checked side by side, since they differ in what
 * bad input gives.
 */
#include "foundation/text_readers.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace zw {
namespace {

TEST(TextReaders, ContainsFindsAPartAnywhere) {
  EXPECT_TRUE(Contains("FAIL_0021", "FAIL"));
  EXPECT_TRUE(Contains("an ERROR here", "ERROR"));
  EXPECT_FALSE(Contains("fail", "FAIL"));
  EXPECT_TRUE(Contains("", ""));
  EXPECT_FALSE(Contains("", "x"));
}

TEST(TextReaders, ReplaceAllReplacesEveryOccurrenceWithoutRescanningTheReplacement) {
  struct Case {
    std::string_view text, search, replace, want;
  };
  const Case cases[] = {
      {"<nr> of <nr>", "<nr>", "3", "3 of 3"},
      {"aaa", "a", "aa", "aaaaaa"},  // what was put in is not looked into again
      {"a+b + c", "+", " + ", "a + b  +  c"},
      {"no placeholder", "<type>", "x", "no placeholder"},
      {"keep", "", "x", "keep"},  // an empty search changes nothing
      {"", "a", "b", ""},
      {"00972501234567", "00972", "0", "0501234567"},
      {"צצצ שטיפות", "צצצ", "5", "5 שטיפות"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.search, c.replace), c.want) << c.text << " / " << c.search;
  }
}

// A text with n separators gives n + 1 pieces: "a,,b," has three commas and four pieces, the last
// one empty. An empty text therefore gives one empty piece, not an empty list.
TEST(TextReaders, SplitKeepsEmptyPieces) {
  EXPECT_EQ(Split("a;b;c", ';'), (std::vector<std::string_view>{"a", "b", "c"}));
  EXPECT_EQ(Split("a,,b,", ','), (std::vector<std::string_view>{"a", "", "b", ""}));
  EXPECT_EQ(Split("", '#'), (std::vector<std::string_view>{""}));
  EXPECT_EQ(Split("whole", ' '), (std::vector<std::string_view>{"whole"}));
}

TEST(TextReaders, TryParseInt32IsStrict) {
  struct Case {
    std::string_view text;
    std::optional<int> want;
  };
  // The smallest int is written as -2147483647 - 1 because 2147483648 by itself does not fit an
  // int.
  const Case cases[] = {
      {"42", 42},
      {"  -7\t", -7},
      {"+3", 3},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TryParseInt32(c.text), c.want) << "'" << c.text << "'";
  }
  // Bad input gives 0 here, so a caller cannot tell "12a" from "0"; TryParseInt32 keeps them
  // apart.
  EXPECT_EQ(ParseInt32("12a"), 0);
  EXPECT_EQ(ParseInt32(" 12 "), 12);
}

}  // namespace
}  // namespace zw
