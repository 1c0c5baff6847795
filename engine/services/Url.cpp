/*
 * Vets a link and hands it to the current launcher. IsOpenable checks the whole link first
 * (length, scheme, characters, escapes), then cuts out the authority and splits it into host and
 * port. The first test that fails sets the reason through Fail, and Open logs it. The launcher is
 * one value for the whole process, read by Open and replaced by SetLauncher, with no lock around
 * it.
 */
#include "engine/services/Url.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_misc.h>

#include <cctype>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr size_t kMaxLength = 2048;

bool SystemLaunch(const std::string& url) {
  // SDL starts the desktop's opener directly (no shell), with the link as one argument.
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  Log::Warning("open url: the system cannot open links: {}", SDL_GetError());
  return false;
}

Url::Launcher& CurrentLauncher() {
  static Url::Launcher launcher = SystemLaunch;
  return launcher;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// RFC 3986 characters: unreserved, reserved and '%' for escapes.
bool UrlChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

bool Fail(std::string* reason, const char* why) {
  if (reason) *reason = why;
  return false;
}

bool ValidHost(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {  // an IPv6 literal
    // The shortest literal let through has four characters, as in "[::]". The brackets and the
    // character set are checked here, not the grouping of the address.
    if (host.size() < 4 || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    return true;
  }
  // "example.com." loses its last dot, since the loop below would find an empty label after it; a
  // lone "." becomes empty and is refused.
  if (host.back() == '.') host.remove_suffix(1);  // a fully qualified name
  if (host.empty()) return false;
  for (size_t start = 0;;) {
    const size_t dot = host.find('.', start);
    std::string_view label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

bool Url::IsOpenable(std::string_view url, std::string* reason) {
  if (url.empty()) return Fail(reason, "the link is empty");
  if (url.size() > kMaxLength) return Fail(reason, "the link is too long");
  size_t schemeEnd = 0;
  if (StartsWithNoCase(url, "https://"))
    schemeEnd = 8;
  else if (StartsWithNoCase(url, "http://"))
    schemeEnd = 7;
  else
    return Fail(reason, "only http and https links are opened");
  for (size_t i = 0; i < url.size(); ++i) {
    if (!UrlChar(url[i])) return Fail(reason, "the link has a character that is not allowed");
    // The length test comes first, so the two digits are read only if both exist: a link ending in
    // "%4" is refused without reading past the view.
    if (url[i] == '%' && (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
                          !std::isxdigit(static_cast<unsigned char>(url[i + 2]))))
      return Fail(reason, "the link has a broken %-escape");
  }
  std::string_view rest = url.substr(schemeEnd);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return Fail(reason, "links with a user name are not opened");
  std::string_view host = authority;
  const size_t colon = authority.rfind(':');
  // A colon inside brackets belongs to the address: in "[::1]" the last colon comes before the
  // ']', so there is no port, while "[::1]:80" splits into "[::1]" and "80".
  if (colon != std::string_view::npos && (authority.front() != '[' || authority.rfind(']') < colon)) {
    std::string_view port = authority.substr(colon + 1);
    host = authority.substr(0, colon);
    // At most five digits keep the value at 99999 or below, so it cannot overflow before the range
    // test.
    if (port.empty() || port.size() > 5) return Fail(reason, "the link's port is not a number");
    unsigned value = 0;
    for (char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return Fail(reason, "the link's port is not a number");
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return Fail(reason, "the link's port is out of range");
  }
  if (!ValidHost(host)) return Fail(reason, "the link has no valid host");
  return true;
}

bool Url::Open(std::string_view url) {
  std::string reason;
  if (!IsOpenable(url, &reason)) {
    Log::Warning("open url: refused ({})", reason);
    return false;
  }
  return CurrentLauncher()(std::string(url));
}

void Url::SetLauncher(Launcher launcher) { CurrentLauncher() = launcher ? std::move(launcher) : SystemLaunch; }

}  // namespace engine
