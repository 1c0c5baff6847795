#pragma once
// A cereal input archive for what cereal::BinaryOutputArchive writes, reading from a byte span
// with bounds checks: running past the end, or an element count larger than the bytes that are
// left, throws cereal::Exception instead of reading or allocating wildly. Used by the collection
// serializer, whose input comes from a file.
#include <cereal/archives/binary.hpp>
#include <cereal/cereal.hpp>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

namespace engine {

class CheckedBinaryInput : public cereal::InputArchive<CheckedBinaryInput, cereal::AllowEmptyClassElision> {
 public:
  explicit CheckedBinaryInput(std::span<const std::uint8_t> bytes)
      : cereal::InputArchive<CheckedBinaryInput, cereal::AllowEmptyClassElision>(this), bytes_(bytes) {}

  void ReadBytes(void* data, std::size_t size) {
    if (size > Remaining())
      throw cereal::Exception("the data ends " + std::to_string(size - Remaining()) + " bytes too early");
    if (size != 0) std::memcpy(data, bytes_.data() + at_, size);
    at_ += size;
  }
  std::size_t Remaining() const { return bytes_.size() - at_; }
  std::size_t Position() const { return at_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// cereal finds these by name (lower-case names are cereal's).
template <class T>
std::enable_if_t<std::is_arithmetic_v<T>> CEREAL_LOAD_FUNCTION_NAME(CheckedBinaryInput& ar, T& t) {
  ar.ReadBytes(std::addressof(t), sizeof(t));
}

template <class T>
void CEREAL_LOAD_FUNCTION_NAME(CheckedBinaryInput& ar, cereal::NameValuePair<T>& t) {
  ar(t.value);
}

// Every stored element takes at least one byte, so a count above the bytes left is corrupt.
template <class T>
void CEREAL_LOAD_FUNCTION_NAME(CheckedBinaryInput& ar, cereal::SizeTag<T>& t) {
  ar(t.size);
  if (t.size > ar.Remaining())
    throw cereal::Exception("an element count of " + std::to_string(t.size) + " exceeds the data");
}

template <class T>
void CEREAL_LOAD_FUNCTION_NAME(CheckedBinaryInput& ar, cereal::BinaryData<T>& bd) {
  ar.ReadBytes(bd.data, static_cast<std::size_t>(bd.size));
}

}  // namespace engine

CEREAL_REGISTER_ARCHIVE(engine::CheckedBinaryInput)
namespace cereal::traits::detail {
template <>
struct get_output_from_input<engine::CheckedBinaryInput> {
  using type = cereal::BinaryOutputArchive;
};
}  // namespace cereal::traits::detail
