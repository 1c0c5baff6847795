/*
 * Obtains the 32-byte store key from text, from the random source or from a key file.
 * LoadOrCreateKeyFile hands an existing file to ReadKeyFile, which goes through Parse; otherwise
 * it draws a key with Random, writes the ToHex text to a temporary file and links that in under
 * the final name. When another process links its file first, that file is read instead, so both go
 * on with the same key.
 */
#include "engine/prefs/PrefsKey.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Base64.h"
#include "engine/core/BoundedRead.h"
#include "engine/prefs/DurableFile.h"
#include "engine/prefs/NewFile.h"

namespace engine {
namespace {

// Lets Parse accept the newline that ends the key file. The casts matter: std::isspace is
// undefined for a negative char.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

void EnsureSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

}  // namespace

// Each copy of a key wipes its own bytes; sodium_memzero is used because a plain memset just
// before destruction may be optimised away.
PrefsKey::~PrefsKey() { sodium_memzero(bytes_.data(), bytes_.size()); }

std::optional<PrefsKey> PrefsKey::Parse(std::string_view text) {
  EnsureSodium();
  text = Trim(text);
  PrefsKey key;
  if (text.size() == 2 * kSize) {
    size_t length = 0;
    const char* end = nullptr;
    // With `end` given, sodium_hex2bin can stop at a non-hex character and still return 0, so the
    // length and end checks are what demand all 64 digits.
    if (sodium_hex2bin(key.bytes_.data(), kSize, text.data(), text.size(), nullptr, &length, &end) == 0 &&
        length == kSize && end == text.data() + text.size())
      return key;
  }
  if (std::optional<std::vector<std::uint8_t>> bytes = DecodeBase64(text); bytes && bytes->size() == kSize) {
    std::memcpy(key.bytes_.data(), bytes->data(), kSize);
    sodium_memzero(bytes->data(), bytes->size());
    return key;
  }
  return std::nullopt;
}

PrefsKey PrefsKey::Random() {
  EnsureSodium();
  PrefsKey key;
  randombytes_buf(key.bytes_.data(), kSize);
  return key;
}

std::string PrefsKey::ToHex() const {
  // sodium_bin2hex also writes a terminating NUL: 65 characters are reserved and the last is
  // dropped, leaving 64.
  std::string hex(2 * kSize + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes_.data(), kSize);
  hex.pop_back();
  return hex;
}

namespace {

std::optional<PrefsKey> ReadKeyFile(const std::filesystem::path& file) {
  struct stat info {};
  // 077 covers every group and other bit: 0644 & 077 is 044, so that file is narrowed, while 0600
  // gives 0. A failed chmod is logged and the key is still read.
  if (::stat(file.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
    Log::Warning("prefs: the key file {} was readable by other users; narrowed to owner only", file.string());
    if (::chmod(file.c_str(), 0600) != 0)
      Log::Error("prefs: cannot narrow the key file {}: {}", file.string(), std::strerror(errno));
  }
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (ReadBoundedFile(file, read_limit::kKey, bytes, error) != ReadStatus::Ok) {
    Log::Error("prefs: {}", error);
    return std::nullopt;
  }
  std::optional<PrefsKey> key =
      PrefsKey::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  sodium_memzero(bytes.data(), bytes.size());
  if (!key) Log::Error("prefs: the key file {} does not hold a key", file.string());
  return key;
}

}  // namespace

std::optional<PrefsKey> LoadOrCreateKeyFile(const std::filesystem::path& file) {
  // Only existence is asked here: a file that is there but unreadable or malformed yields no key
  // and is never replaced, since data sealed under its key would be lost with it.
  if (::access(file.c_str(), F_OK) == 0) return ReadKeyFile(file);

  // Written in full beside the final name, then linked in: the key file appears complete or not
  // at all, and a key file that appeared meanwhile (another process) wins over ours.
  PrefsKey key = PrefsKey::Random();
  std::string text = key.ToHex() + "\n";
  const std::filesystem::path temp = TempNameFor(file);  // one of its own per writer
  IoResult written = WriteFileSynced(
      temp, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0600);
  sodium_memzero(text.data(), text.size());
  if (!written) {
    ::unlink(temp.c_str());
    Log::Error("prefs: cannot create the key file: {}", written.error);
    return std::nullopt;
  }
  int err = PlaceNewFile(temp, file);
  ::unlink(temp.c_str());
  if (err != 0) {
    if (err == EEXIST) return ReadKeyFile(file);
    Log::Error("prefs: cannot create the key file {}: {}", file.string(), std::strerror(err));
    return std::nullopt;
  }
  // The key is already in place and usable, so a failed sync is logged but does not withhold it.
  if (IoResult synced = SyncFolder(FolderOf(file)); !synced)
    Log::Error("prefs: the new key file may not survive a crash: {}", synced.error);
  Log::Warning("prefs: no key configured (prefs.key); created a random per-install key in {}", file.string());
  return key;
}

}  // namespace engine
