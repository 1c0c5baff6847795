/*
 * Turns the entry map into the bytes of a sealed file and back. Saving runs EncodePrefEntries and
 * then SealPrefsPayload; loading runs UnsealPrefsFile and then DecodePrefEntries, so parsing
 * starts after authentication has passed. The two directions share the type numbers, the byte
 * order and the header, and a change to one must be matched in the other.
 */
#include "engine/prefs/PrefsFile.h"

#include <sodium.h>

#include <bit>
#include <cstring>
#include <string_view>

namespace engine {
namespace {

// The last byte is the format version. Changing it makes files with the old value come back as
// NotAuthentic.
constexpr std::uint8_t kHeader[8] = {'R', 'D', 'P', 'R', 'E', 'F', 'S', 1};
constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// These equal the variant's index plus one, which is what the encoder writes: int has index 0 and
// type 1, string index 3 and type 4. Reordering PrefValue would change the stored format.
enum Type : std::uint8_t { kInt = 1, kFloat = 2, kBool = 3, kString = 4 };

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Low byte first on every machine: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Bounds-checked reading of the payload.
struct Reader {
  std::span<const std::uint8_t> bytes;
  // Never passes bytes.size(), so the subtractions below cannot wrap around.
  size_t at = 0;

  bool U8(std::uint8_t& v) {
    if (bytes.size() - at < 1) return false;
    v = bytes[at++];
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (bytes.size() - at < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes[at++]) << (8 * i);
    return true;
  }
  bool Text(std::string& v) {
    std::uint32_t size = 0;
    // The length is compared with what is left before anything is copied, so a huge length in a
    // short payload is refused.
    if (!U32(size) || bytes.size() - at < size) return false;
    v.assign(reinterpret_cast<const char*>(bytes.data() + at), size);
    at += size;
    return true;
  }
};

}  // namespace

// An int 7 under the key "hp" gives 15 bytes: count 4, type 1, key length 4, key 2, value 4. The
// map's sorted order makes equal maps encode to equal bytes.
std::vector<std::uint8_t> EncodePrefEntries(const PrefEntries& entries) {
  std::vector<std::uint8_t> out;
  PutU32(out, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [key, value] : entries) {
    out.push_back(static_cast<std::uint8_t>(value.index() + 1));
    PutText(out, key);
    if (const int* i = std::get_if<int>(&value)) PutU32(out, static_cast<std::uint32_t>(*i));
    else if (const float* f = std::get_if<float>(&value)) PutU32(out, std::bit_cast<std::uint32_t>(*f));
    else if (const bool* b = std::get_if<bool>(&value)) out.push_back(*b ? 1 : 0);
    else PutText(out, std::get<std::string>(value));
  }
  return out;
}

bool DecodePrefEntries(std::span<const std::uint8_t> bytes, PrefEntries& out) {
  out.clear();
  Reader r{bytes};
  std::uint32_t count = 0;
  if (!r.U32(count)) return false;
  for (std::uint32_t n = 0; n < count; ++n) {
    std::uint8_t type = 0;
    std::string key;
    if (!r.U8(type) || !r.Text(key)) return false;
    PrefValue value;
    std::uint32_t word = 0;
    std::uint8_t flag = 0;
    std::string text;
    switch (type) {
      case kInt:
        if (!r.U32(word)) return false;
        value = static_cast<int>(word);
        break;
      case kFloat:
        if (!r.U32(word)) return false;
        value = std::bit_cast<float>(word);
        break;
      case kBool:
        if (!r.U8(flag) || flag > 1) return false;
        value = flag == 1;
        break;
      case kString:
        if (!r.Text(text)) return false;
        value = std::move(text);
        break;
      default:
        return false;
    }
    if (!out.emplace(std::move(key), std::move(value)).second) return false;  // a key twice
  }
  // Bytes left over after the last entry also make the list malformed. On any false return, out
  // may still hold the entries read so far.
  return r.at == bytes.size();
}

std::vector<std::uint8_t> SealPrefsPayload(std::span<const std::uint8_t> payload, const PrefsKey& key) {
  std::vector<std::uint8_t> file(sizeof kHeader + kNonceSize + payload.size() + kTagSize);
  std::memcpy(file.data(), kHeader, sizeof kHeader);
  std::uint8_t* nonce = file.data() + sizeof kHeader;
  // A nonce must not repeat under the same key; 24 random bytes make a repeat negligible without
  // keeping a counter.
  randombytes_buf(nonce, kNonceSize);
  unsigned long long sealed = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceSize, &sealed, payload.data(), payload.size(),
                                             kHeader, sizeof kHeader, nullptr, nonce, key.Data());
  file.resize(sizeof kHeader + kNonceSize + sealed);
  return file;
}

UnsealStatus UnsealPrefsFile(std::span<const std::uint8_t> file, const PrefsKey& key,
                             std::vector<std::uint8_t>& payload) {
  payload.clear();
  // The size test comes first, so that memcmp stays inside the file and the subtractions below
  // cannot wrap.
  if (file.size() < sizeof kHeader + kNonceSize + kTagSize ||
      std::memcmp(file.data(), kHeader, sizeof kHeader) != 0)
    return UnsealStatus::NotAuthentic;
  const std::uint8_t* nonce = file.data() + sizeof kHeader;
  const std::uint8_t* sealed = nonce + kNonceSize;
  size_t sealedSize = file.size() - sizeof kHeader - kNonceSize;
  payload.resize(sealedSize - kTagSize);
  unsigned long long opened = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(payload.data(), &opened, nullptr, sealed, sealedSize, kHeader,
                                                 sizeof kHeader, nonce, key.Data()) != 0) {
    payload.clear();
    return UnsealStatus::NotAuthentic;
  }
  payload.resize(opened);
  return UnsealStatus::Ok;
}

}  // namespace engine
