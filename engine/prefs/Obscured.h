#pragma once
// Obscured<int> / Obscured<float>: a number kept masked in memory under a per-instance random key,
// so that memory scanners do not find the plain value. Game code uses it exactly like int and
// float: arithmetic, compound assignment, increment, comparison and conversion all work.
#include <fmt/format.h>

#include <bit>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace engine {

namespace obscured_detail {
// A fresh mask for each instance (fast generator seeded from the system's random source).
std::uint32_t NewMask();
}  // namespace obscured_detail

template <typename T>
  requires(std::is_same_v<T, int> || std::is_same_v<T, float>)
class Obscured {
  static_assert(sizeof(T) == sizeof(std::uint32_t));

 public:
  using ValueType = T;

  Obscured() : Obscured(T{}) {}
  Obscured(T value) : mask_(obscured_detail::NewMask()) { Store(value); }  // NOLINT: implicit like T
  // A copy is a new instance: it gets its own mask.
  Obscured(const Obscured& other) : Obscured(other.Value()) {}
  // From the other obscured type, converting as between the plain types.
  template <typename U>
    requires(!std::is_same_v<U, T>)
  Obscured(const Obscured<U>& other) : Obscured(static_cast<T>(other.Value())) {}  // NOLINT
  Obscured& operator=(const Obscured& other) {
    Store(other.Value());
    return *this;
  }
  template <typename U>
    requires(!std::is_same_v<U, T>)
  Obscured& operator=(const Obscured<U>& other) {
    Store(static_cast<T>(other.Value()));
    return *this;
  }
  Obscured& operator=(T value) {
    Store(value);
    return *this;
  }

  T Value() const { return std::bit_cast<T>(masked_ ^ mask_); }
  operator T() const { return Value(); }  // NOLINT: implicit like T

  // Compound assignment behaves as with the plain type: x op= v means x = T(x op v).
  template <typename U>
    requires requires(T t, U u) { t + u; }
  Obscured& operator+=(const U& v) {
    return Assign(Value() + v);
  }
  template <typename U>
    requires requires(T t, U u) { t - u; }
  Obscured& operator-=(const U& v) {
    return Assign(Value() - v);
  }
  template <typename U>
    requires requires(T t, U u) { t * u; }
  Obscured& operator*=(const U& v) {
    return Assign(Value() * v);
  }
  template <typename U>
    requires requires(T t, U u) { t / u; }
  Obscured& operator/=(const U& v) {
    return Assign(Value() / v);
  }
  template <typename U>
    requires std::integral<T> && requires(T t, U u) { t % u; }
  Obscured& operator%=(const U& v) {
    return Assign(Value() % v);
  }
  template <typename U>
    requires std::integral<T> && requires(T t, U u) { t & u; }
  Obscured& operator&=(const U& v) {
    return Assign(Value() & v);
  }
  template <typename U>
    requires std::integral<T> && requires(T t, U u) { t | u; }
  Obscured& operator|=(const U& v) {
    return Assign(Value() | v);
  }
  template <typename U>
    requires std::integral<T> && requires(T t, U u) { t ^ u; }
  Obscured& operator^=(const U& v) {
    return Assign(Value() ^ v);
  }
  template <typename U>
    requires std::integral<T> && requires(T t, U u) { t << u; }
  Obscured& operator<<=(const U& v) {
    return Assign(Value() << v);
  }
  template <typename U>
    requires std::integral<T> && requires(T t, U u) { t >> u; }
  Obscured& operator>>=(const U& v) {
    return Assign(Value() >> v);
  }

  Obscured& operator++() { return Assign(Value() + 1); }
  Obscured& operator--() { return Assign(Value() - 1); }
  T operator++(int) {
    T old = Value();
    Assign(old + 1);
    return old;
  }
  T operator--(int) {
    T old = Value();
    Assign(old - 1);
    return old;
  }

 private:
  template <typename R>
  Obscured& Assign(R result) {
    Store(static_cast<T>(result));
    return *this;
  }
  void Store(T value) { masked_ = std::bit_cast<std::uint32_t>(value) ^ mask_; }

  std::uint32_t mask_;
  std::uint32_t masked_ = 0;
};

using ObscuredInt = Obscured<int>;
using ObscuredFloat = Obscured<float>;

// Binary serialization (cereal looks these up by name): only the plain value is written, so an
// obscured number and a plain one of the same type share their stored form.
template <class Archive, typename T>
void save(Archive& archive, const Obscured<T>& value) {  // NOLINT: name fixed by cereal
  archive(value.Value());
}
template <class Archive, typename T>
void load(Archive& archive, Obscured<T>& value) {  // NOLINT: name fixed by cereal
  T plain{};
  archive(plain);
  value = plain;
}

}  // namespace engine

// Formats like the plain number: fmt::format("{:.1f}", obscuredFloat).
template <typename T>
struct fmt::formatter<engine::Obscured<T>> : fmt::formatter<T> {
  template <typename FormatContext>
  auto format(const engine::Obscured<T>& v, FormatContext& ctx) const {
    return fmt::formatter<T>::format(v.Value(), ctx);
  }
};
