#pragma once
// ExpectedErrors: the error lines a test means to cause, held against the captured log when it
// ends: any other error line fails the test, and so does an expected one that never came. The
// booted game and the light scenes check their logs with it.
#include <string>
#include <vector>

namespace reef::test {

class ExpectedErrors {
 public:
  // An error line holding `text` is part of what the test does (it must be logged at least once).
  void Expect(std::string text) { expected_.push_back(std::move(text)); }
  // Fails the running test for each unexpected error line in the captured log and each expected
  // line missing from it.
  void Check() const;

 private:
  std::vector<std::string> expected_;
};

}  // namespace reef::test
