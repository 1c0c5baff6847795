#pragma once
// TextAsset: the bytes of a text or binary asset (.xml, .bytes, .txt) with its name, loaded by
// the AssetStore. Data tables, string files and the table list are read from these.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/BoundedRead.h"

namespace engine {

class AssetStore;

class TextAsset {
 public:
  static constexpr std::string_view kKind = "text";
  static constexpr std::array<std::string_view, 3> kExtensions{".xml", ".bytes", ".txt"};
  static constexpr std::size_t kMaxBytes = read_limit::kText;
  static std::shared_ptr<TextAsset> FromBytes(std::string path, std::vector<std::uint8_t> bytes, AssetStore&) {
    return std::make_shared<TextAsset>(std::move(path), std::move(bytes));
  }

  TextAsset(std::string path, std::vector<std::uint8_t> bytes)
      : path_(std::move(path)), bytes_(std::move(bytes)) {}

  // The asset path it was loaded from ("Tables/fish") and its last part ("fish").
  const std::string& Path() const { return path_; }
  std::string Name() const { return path_.substr(path_.rfind('/') + 1); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::string_view Text() const {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }

 private:
  std::string path_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
