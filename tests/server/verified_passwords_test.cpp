// The remembered check of passwords already verified by this process.
#include "auth/verified_passwords.h"

#include <gtest/gtest.h>

#include "auth/password_hash.h"

namespace zserver {
namespace {

std::string Hash(const std::string& password) {
  auto hash = HashPassword(password, HashCost::Minimal());
  EXPECT_TRUE(hash.ok());
  return hash.ok() ? hash.value() : "";
}

TEST(VerifiedPasswordsTest, GivesTheAnswerOfTheStoredHashBeforeAndAfterASuccess) {
  const std::string hash = Hash("right horse");
  const size_t before = RememberedPasswordCount();
  // A failure remembers nothing; a success is remembered.
  EXPECT_FALSE(VerifyPasswordRemembered(hash, "wrong horse"));
  EXPECT_EQ(RememberedPasswordCount(), before);
  EXPECT_TRUE(VerifyPasswordRemembered(hash, "right horse"));
  EXPECT_EQ(RememberedPasswordCount(), before + 1);
  // Once remembered: the same password passes, every other still fails.
  EXPECT_TRUE(VerifyPasswordRemembered(hash, "right horse"));
  for (const std::string other : {"wrong horse", "", "right hors", "right horse ", "Right horse"}) {
    EXPECT_FALSE(VerifyPasswordRemembered(hash, other)) << other;
  }
  EXPECT_EQ(RememberedPasswordCount(), before + 1);
}

TEST(VerifiedPasswordsTest, APasswordRememberedForOneHashOpensNoOther) {
  const std::string first = Hash("shared secret");
  const std::string changed = Hash("new secret");  // the same account after a change
  ASSERT_TRUE(VerifyPasswordRemembered(first, "shared secret"));
  EXPECT_FALSE(VerifyPasswordRemembered(changed, "shared secret"));
  EXPECT_TRUE(VerifyPasswordRemembered(changed, "new secret"));
  // A second account with the same password has its own salted hash.
  const std::string other_account = Hash("shared secret");
  EXPECT_NE(other_account, first);
  EXPECT_TRUE(VerifyPasswordRemembered(other_account, "shared secret"));
  // Lengths are part of the digest: hash and password do not run together.
  EXPECT_FALSE(VerifyPasswordRemembered(first + "s", "hared secret"));
}

TEST(VerifiedPasswordsTest, AnEmptyOrMalformedHashOpensNothing) {
  EXPECT_FALSE(VerifyPasswordRemembered("", ""));
  EXPECT_FALSE(VerifyPasswordRemembered("", "anything"));
  EXPECT_FALSE(VerifyPasswordRemembered("not a hash", "not a hash"));
}

}  // namespace
}  // namespace zserver
