/*
 * Loads a key pair from a seed file, first creating the file with a random seed when there is
 * none. A new seed is read back through LoadSecretFile too, so it passes the same checks as an old
 * one. Failures return nullopt, with the reason in *error unless that is null.
 */
#include "server/KeyFile.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace rankd {

std::optional<KeyPair> LoadOrCreateKeyFile(const std::string& path, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<KeyPair> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  InitCrypto();
  // O_EXCL makes an existing file fail with EEXIST, so a stored seed is not overwritten; that case
  // falls through to the read.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    std::string seed(kSeedBytes, '\0');
    randombytes_buf(seed.data(), seed.size());
    const std::string line = Base64UrlEncode(seed) + "\n";
    sodium_memzero(seed.data(), seed.size());
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                    ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) return fail("cannot write " + path + ": " + std::strerror(errno));
  } else if (errno != EEXIST) {
    return fail("cannot create " + path + ": " + std::strerror(errno));
  }

  const auto text = LoadSecretFile(path, error);
  // LoadSecretFile has already set *error.
  if (!text) return std::nullopt;
  const auto seed = Base64UrlDecode(*text);
  if (!seed) return fail(path + " does not hold a key");
  auto keys = KeyPairFromSeed(*seed);
  if (!keys) return fail(path + " does not hold a key");
  return keys;
}

std::optional<std::string> LoadSecretFile(const std::string& path, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail("cannot read " + path);
  // Any group or other bit refuses the file: 0600 & 077 is 0 and passes, 0640 leaves 040.
  if ((st.st_mode & 077) != 0) {
    return fail(path + " may be read by others; make it owner-only (chmod 600)");
  }
  std::ifstream in(path);
  std::string text;
  // Only the first line counts; the trim below also drops the '\r' of a CRLF ending.
  if (!std::getline(in, text)) return fail(path + " is empty");
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  if (text.empty()) return fail(path + " is empty");
  return text;
}

}  // namespace rankd
