#pragma once
// ProfileLock: an exclusive lock on one profile for the whole session, held on a lock file beside
// the store (`<store>.lock`, never deleted: removing a lock file races with the next game taking
// it). A second game on the same profile finds it held and runs without writing. Released when
// the lock is destroyed or the process ends, however it ends. Used by SecurePrefs.
#include <filesystem>
#include <string>

namespace engine {

class ProfileLock {
 public:
  enum class State { Held, HeldByAnother, Failed };

  // Tries once, without waiting.
  explicit ProfileLock(const std::filesystem::path& lockFile);
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
  ~ProfileLock();

  State GetState() const { return state_; }
  bool Held() const { return state_ == State::Held; }
  // Failed: why, naming the lock file, and the system's error number.
  const std::string& Error() const { return error_; }
  int ErrorNumber() const { return errno_; }

 private:
  int fd_ = -1;
  State state_ = State::Failed;
  std::string error_;
  int errno_ = 0;
};

}  // namespace engine
