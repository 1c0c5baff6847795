/*
 * Holds the captured log against the expected texts in two passes: each error line must match some
 * text, then each text must have been seen.
 */
#include "tests/support/ExpectedErrors.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace reef::test {

void ExpectedErrors::Check() const {
  std::vector<bool> seen(expected_.size(), false);
  for (const engine::LogLine& line : engine::Log::Captured()) {
    if (line.level != engine::LogLevel::Error) continue;
    bool expected = false;
    // No break on a match, since one line may satisfy several texts.
    for (std::size_t i = 0; i < expected_.size(); ++i)
      if (line.text.find(expected_[i]) != std::string::npos) expected = seen[i] = true;
    if (!expected) ADD_FAILURE() << "error logged: " << line.text;
  }
  for (std::size_t i = 0; i < expected_.size(); ++i)
    if (!seen[i]) ADD_FAILURE() << "the expected error line was not logged: " << expected_[i];
}

}  // namespace reef::test
