#pragma once
// Shared helpers of the preference-store tests: a temporary folder, file bytes, log capture,
// and a scope in which even a privileged process is bound by file permissions.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace prefs_test {

namespace fs = std::filesystem;

// 64 hex digits: a key configured in the settings.
inline constexpr const char* kHexKey = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
inline constexpr const char* kOtherHexKey = "ff0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "reef-prefs-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  // Names in the folder that start with `prefix`.
  std::vector<std::string> Names(const std::string& prefix = "") const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) {
      std::string n = e.path().filename().string();
      if (n.rfind(prefix, 0) == 0) names.push_back(n);
    }
    return names;
  }

 private:
  fs::path path_;
};

inline std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct LogCapture {
  LogCapture() { engine::Log::StartCapture(); }
  ~LogCapture() { engine::Log::StopCapture(); }
  int Count(engine::LogLevel level) const {
    int n = 0;
    for (const auto& line : engine::Log::Captured()) n += line.level == level;
    return n;
  }
  bool Has(engine::LogLevel level, const std::string& text) const {
    for (const auto& line : engine::Log::Captured())
      if (line.level == level && line.text.find(text) != std::string::npos) return true;
    return false;
  }
  std::string All() const {
    std::string all;
    for (const auto& line : engine::Log::Captured()) all += line.text + "\n";
    return all;
  }
};

// Removes the capabilities that let root ignore file permissions, for this thread, until the
// end of the scope (a no-op for an unprivileged process).
class PermissionsBind {
 public:
  PermissionsBind() {
    header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~PermissionsBind() {
    if (active_) ::syscall(SYS_capset, &header_, saved_);
  }
  PermissionsBind(const PermissionsBind&) = delete;
  PermissionsBind& operator=(const PermissionsBind&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

}  // namespace prefs_test
