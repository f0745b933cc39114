/*
 * Checks functions that search, split, trim and convert text, mostly by running tables of inputs
 * against the results wanted. Most number readers give std::nullopt for text they cannot read as a
 * whole, while ParseInt32 gives 0 instead. The tests share no state and may run in any order. The
 * table loops use EXPECT and print the input, so one wrong row does not hide the rows after it.
 */
#include "foundation/text_readers.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace zw {
namespace {

// The search heeds case, and an empty part is found even in an empty text.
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
  // In "a+b + c" each plus gains a space on both sides, beside the spaces already there, so the
  // second one ends up between two pairs of spaces.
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

// A text with n separators gives n + 1 pieces, so the list is never empty: "a,,b," has three
// commas and four pieces, the last one empty.
TEST(TextReaders, SplitKeepsEmptyPieces) {
  EXPECT_EQ(Split("a;b;c", ';'), (std::vector<std::string_view>{"a", "b", "c"}));
  EXPECT_EQ(Split("a,,b,", ','), (std::vector<std::string_view>{"a", "", "b", ""}));
  EXPECT_EQ(Split("", '#'), (std::vector<std::string_view>{""}));
  EXPECT_EQ(Split("whole", ' '), (std::vector<std::string_view>{"whole"}));
}

TEST(TextReaders, ToLowerAsciiChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(ToLowerAscii("AbC-Z_09@X.Il"), "abc-z_09@x.il");
  // Ä and Ö have lower-case forms, yet they stay as they are.
  EXPECT_EQ(ToLowerAscii("שלום ÄÖ"), "שלום ÄÖ");
  EXPECT_EQ(ToLowerAscii(""), "");
}

TEST(TextReaders, TryParseInt32IsStrict) {
  struct Case {
    std::string_view text;
    std::optional<int> want;
  };
  // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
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
  // With 0 for unreadable text, a caller cannot tell "12a" from a real zero; TryParseInt32 keeps
  // the two apart.
  EXPECT_EQ(ParseInt32("12a"), 0);
  EXPECT_EQ(ParseInt32(" 12 "), 12);
}

TEST(TextReaders, TrimSpaceTakesTheSixWhiteSpacesAtBothEnds) {
  EXPECT_EQ(TrimSpace(" \t\n\v\f\rab c\r\n"), "ab c");
  EXPECT_EQ(TrimSpace("   "), "");
  EXPECT_EQ(TrimSpace("\xc2\xa0x"), "\xc2\xa0x");  // a no-break space is no white space here
}

// A value beyond the range is held at its end, where the strict reader gives none.
TEST(TextReaders, TryParseClampedInt32HoldsLargeNumbersAtTheRangeEnds) {
  struct Case {
    std::string_view text;
    std::optional<int> want;
  };
  const Case cases[] = {
      {" 7 ", 7},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"+123456789012", 2147483647},
      {"99999999999999999999999999", 2147483647},
      {"-2147483649", -2147483647 - 1},
      {"-123456789012", -2147483647 - 1},
      {"", std::nullopt},
      {"12a", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TryParseClampedInt32(c.text), c.want) << "'" << c.text << "'";
  }
}

TEST(TextReaders, TryParseDoubleIsStrictAndFinite) {
  struct Case {
    std::string_view text;
    std::optional<double> want;
  };
  // The numbers wanted have exact binary forms, so they can be compared with ==. 1e999 exceeds the
  // range of a double and is refused, not held at the end as the clamped integer reader would.
  const Case cases[] = {
      {"46000.25", 46000.25},
      {" -1.5e2 ", -150.0},
      {"+3", 3.0},
      {".5", 0.5},
      {"12abc", std::nullopt},  // a number with more after it is no number
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++1", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
      {"0x10", std::nullopt},
      {"1,5", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TryParseDouble(c.text), c.want) << "'" << c.text << "'";
  }
}

TEST(TextReaders, TruncateToInt32GoesTowardZeroWithinTheRange) {
  EXPECT_EQ(TruncateToInt32(2.9), 2);
  EXPECT_EQ(TruncateToInt32(-2.9), -2);
  // Casting NaN or a double beyond the int range is undefined in C++, so these results must be
  // settled before any cast.
  EXPECT_EQ(TruncateToInt32(1e12), 2147483647);
  EXPECT_EQ(TruncateToInt32(-1e12), -2147483647 - 1);
  EXPECT_EQ(TruncateToInt32(std::nan("")), 0);
}

}  // namespace
}  // namespace zw
