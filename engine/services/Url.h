#pragma once
// Url: opens web links (store page, social pages) in the system's browser. Only well-formed
// http and https links with a host are opened; anything else (file:, javascript:, custom
// schemes, links with user names or stray characters) is refused with a warning. The system
// launcher runs no shell.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Url {
 public:
  using Launcher = std::function<bool(const std::string& url)>;

  // True when the link may be opened; otherwise `reason` says why.
  static bool IsOpenable(std::string_view url, std::string* reason = nullptr);
  // Opens the link; false (with a warning) when it is refused or the launcher fails.
  static bool Open(std::string_view url);
  // Replaces the launcher (tests, headless runs); an empty one restores the system launcher.
  static void SetLauncher(Launcher launcher);
};

}  // namespace engine
