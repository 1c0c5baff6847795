#pragma once
// gmPlayerPrefs: keeps a whole list or dictionary under one key of the encrypted preference
// store (binary serialization, then Base64 text). The game keeps its owned-fish list this way.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/CollectionSerializer.h"
#include "engine/prefs/SecurePrefs.h"

namespace reef {

class gmPlayerPrefs {
 public:
  template <typename T>
  static void SaveList(std::string_view key, const std::vector<T>& value) {
    engine::SaveCollection(engine::SecurePrefs::Default(), key, value);
  }
  // The list under key, or an empty list when the key is absent. Throws
  // engine::SerializationError when the stored text is not such a list.
  template <typename T>
  static std::vector<T> LoadList(std::string_view key) {
    return engine::LoadCollection<std::vector<T>>(engine::SecurePrefs::Default(), key);
  }
  template <typename K, typename V>
  static void SaveDict(std::string_view key, const std::map<K, V>& value) {
    engine::SaveCollection(engine::SecurePrefs::Default(), key, value);
  }
  template <typename K, typename V>
  static std::map<K, V> LoadDict(std::string_view key) {
    return engine::LoadCollection<std::map<K, V>>(engine::SecurePrefs::Default(), key);
  }
  template <typename T>
  static std::string Serialize(const T& obj) {
    return engine::SerializeToBase64(obj);
  }
  template <typename T>
  static T Deserialize(std::string_view str) {
    return engine::DeserializeFromBase64<T>(str);
  }
};

}  // namespace reef
