#pragma once
// Whole collections (lists, dictionaries, strings, numbers, obscured numbers, and nestings of
// them) as one binary blob: a short header naming the stored type, then cereal's binary form;
// as text it is Base64 (standard alphabet, padded). The game's preference serialization keeps
// collections in the preference store this way (SaveCollection / LoadCollection).
//
// Reading checks that the stored type is the one asked for and that the bytes hold a whole
// object; anything else throws SerializationError. Bytes after the object are ignored.
#include <cereal/archives/binary.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/unordered_map.hpp>
#include <cereal/types/vector.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/prefs/Base64.h"
#include "engine/prefs/CheckedBinaryInput.h"
#include "engine/prefs/Obscured.h"
#include "engine/prefs/SecurePrefs.h"

namespace engine {

class SerializationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace serial_detail {

template <typename T, template <typename...> class Of>
inline constexpr bool kIsA = false;
template <template <typename...> class Of, typename... A>
inline constexpr bool kIsA<Of<A...>, Of> = true;
template <typename T>
inline constexpr bool kIsObscured = false;
template <typename T>
inline constexpr bool kIsObscured<Obscured<T>> = true;
template <typename>
inline constexpr bool kUnsupported = false;

constexpr std::uint8_t kMagic[4] = {'R', 'D', 'C', 1};

}  // namespace serial_detail

// The stored type's name ("list<i32>", "dict<string,f32>"). An obscured number is stored as the
// plain one. Another type can take part by declaring `static constexpr std::string_view
// kSerialTypeName` and cereal serialize functions.
template <typename T>
std::string SerialTypeName() {
  using namespace serial_detail;
  if constexpr (std::is_same_v<T, bool>) return "bool";
  else if constexpr (std::is_integral_v<T>) return fmt::format("{}{}", std::is_signed_v<T> ? 'i' : 'u', 8 * sizeof(T));
  else if constexpr (std::is_floating_point_v<T>) return fmt::format("f{}", 8 * sizeof(T));
  else if constexpr (std::is_same_v<T, std::string>) return "string";
  else if constexpr (kIsObscured<T>) return SerialTypeName<typename T::ValueType>();
  else if constexpr (kIsA<T, std::vector>) return fmt::format("list<{}>", SerialTypeName<typename T::value_type>());
  else if constexpr (kIsA<T, std::map> || kIsA<T, std::unordered_map>)
    return fmt::format("dict<{},{}>", SerialTypeName<typename T::key_type>(),
                       SerialTypeName<typename T::mapped_type>());
  else if constexpr (requires { T::kSerialTypeName; }) return std::string(T::kSerialTypeName);
  else static_assert(kUnsupported<T>, "declare a static kSerialTypeName for this type");
}

template <typename T>
std::vector<std::uint8_t> SerializeBinary(const T& object) {
  std::string name = SerialTypeName<T>();
  if (name.size() > 255) throw SerializationError("the type name " + name + " is too long to store");
  std::ostringstream out(std::ios::binary);
  out.write(reinterpret_cast<const char*>(serial_detail::kMagic), sizeof serial_detail::kMagic);
  out.put(static_cast<char>(name.size()));
  out.write(name.data(), static_cast<std::streamsize>(name.size()));
  {
    cereal::BinaryOutputArchive archive(out);
    archive(object);
  }
  std::string bytes = std::move(out).str();
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

template <typename T>
T DeserializeBinary(std::span<const std::uint8_t> bytes) {
  const std::string expected = SerialTypeName<T>();
  constexpr size_t magic = sizeof serial_detail::kMagic;
  if (bytes.size() < magic + 1 || !std::equal(bytes.begin(), bytes.begin() + magic, serial_detail::kMagic))
    throw SerializationError("the data is not a serialized object");
  size_t nameSize = bytes[magic];
  if (bytes.size() < magic + 1 + nameSize) throw SerializationError("the data is cut short");
  std::string_view stored(reinterpret_cast<const char*>(bytes.data() + magic + 1), nameSize);
  if (stored != expected)
    throw SerializationError("the data holds a " + std::string(stored) + ", not a " + expected);
  T object{};
  try {
    CheckedBinaryInput archive(bytes.subspan(magic + 1 + nameSize));
    archive(object);
  } catch (const cereal::Exception& e) {
    throw SerializationError(std::string("the data does not hold a whole ") + expected + ": " + e.what());
  }
  return object;
}

template <typename T>
std::string SerializeToBase64(const T& object) {
  return EncodeBase64(SerializeBinary(object));
}

template <typename T>
T DeserializeFromBase64(std::string_view text) {
  std::optional<std::vector<std::uint8_t>> bytes = DecodeBase64(text);
  if (!bytes) throw SerializationError("the text is not Base64");
  return DeserializeBinary<T>(*bytes);
}

// Stores the collection under `key` as Base64 text, replacing any earlier value. Answers what
// the store's set answers (false: not written to disk, kept in memory).
template <typename T>
bool SaveCollection(SecurePrefs& prefs, std::string_view key, const T& collection) {
  return prefs.SetString(key, SerializeToBase64(collection));
}

// The collection stored under `key`, or an empty one when the key is absent (the store is not
// written). Throws SerializationError when the key holds something else.
template <typename T>
T LoadCollection(const SecurePrefs& prefs, std::string_view key) {
  const PrefValue* stored = prefs.Find(key);
  if (!stored) return T{};
  const std::string* text = std::get_if<std::string>(stored);
  if (!text) throw SerializationError("the preference " + std::string(key) + " is not a stored collection");
  try {
    return DeserializeFromBase64<T>(*text);
  } catch (const SerializationError& e) {
    throw SerializationError("the preference " + std::string(key) + ": " + e.what());
  }
}

}  // namespace engine
