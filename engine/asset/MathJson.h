#pragma once
// JSON forms of the engine's value types, for templates and settings (nlohmann-json, found by ADL).
//   Vector2 [x, y] or {"x", "y"};  Vector3 [x, y, z] or {"x", "y", "z"}
//   Quaternion: Euler degrees [x, y, z] or {"x", "y", "z"}; [x, y, z, w] or {"x", "y", "z", "w"} as is
//   Color [r, g, b] / [r, g, b, a] / {"r", "g", "b", "a"} in 0..1, or "#rrggbb" / "#rrggbbaa"
//   Rect [x, y, width, height] or {"x", "y", "width", "height"}
// Written back as arrays (a rotation as its Euler angles).
#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/Math.h"

namespace engine {

namespace json_detail {

[[noreturn]] inline void Fail(const nlohmann::json& j, const std::string& expected) {
  throw nlohmann::json::type_error::create(302, "expected " + expected + ", got " + j.dump(), &j);
}

inline float Number(const nlohmann::json& j, const std::string& expected) {
  if (!j.is_number()) Fail(j, expected);
  return j.get<float>();
}

// Reads n numbers from an array of exactly n, or from the named members of an object (members
// from `optionalFrom` on may be missing and keep their value in out).
template <size_t N>
void Numbers(const nlohmann::json& j, const char* const (&names)[N], float* const (&out)[N],
             size_t optionalFrom, const std::string& expected) {
  if (j.is_array()) {
    if (j.size() < optionalFrom || j.size() > N) Fail(j, expected);
    for (size_t i = 0; i < j.size(); ++i) *out[i] = Number(j[i], expected);
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      size_t i = 0;
      while (i < N && it.key() != names[i]) ++i;
      if (i == N) Fail(j, expected);
      *out[i] = Number(it.value(), expected);
    }
    for (size_t i = 0; i < optionalFrom; ++i)
      if (!j.contains(names[i])) Fail(j, expected);
  } else {
    Fail(j, expected);
  }
}

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace json_detail

inline void to_json(nlohmann::json& j, const Vector2& v) { j = nlohmann::json::array({v.x, v.y}); }
inline void from_json(const nlohmann::json& j, Vector2& v) {
  Vector2 r;
  json_detail::Numbers(j, {"x", "y"}, {&r.x, &r.y}, 2, "a vector [x, y]");
  v = r;
}

inline void to_json(nlohmann::json& j, const Vector3& v) { j = nlohmann::json::array({v.x, v.y, v.z}); }
inline void from_json(const nlohmann::json& j, Vector3& v) {
  Vector3 r;
  json_detail::Numbers(j, {"x", "y", "z"}, {&r.x, &r.y, &r.z}, 3, "a vector [x, y, z]");
  v = r;
}

// Euler angles rounded to 1e-4 degrees, so that a written rotation reads back and writes the same.
inline void to_json(nlohmann::json& j, const Quaternion& q) {
  Vector3 e = q.EulerAngles();
  for (int i = 0; i < 3; ++i) {
    float d = std::round(e[i] * 1e4f) / 1e4f;
    e[i] = d >= 360.0f ? d - 360.0f : d;
  }
  j = e;
}
inline void from_json(const nlohmann::json& j, Quaternion& q) {
  const std::string expected = "Euler degrees [x, y, z] or a quaternion [x, y, z, w]";
  float x = 0, y = 0, z = 0, w = 0;
  bool hasW = j.is_array() ? j.size() == 4 : (j.is_object() && j.contains("w"));
  json_detail::Numbers(j, {"x", "y", "z", "w"}, {&x, &y, &z, &w}, 3, expected);
  q = hasW ? Quaternion{x, y, z, w}.Normalized() : Quaternion::Euler(x, y, z);
}

inline void to_json(nlohmann::json& j, const Color& c) { j = nlohmann::json::array({c.r, c.g, c.b, c.a}); }
inline void from_json(const nlohmann::json& j, Color& c) {
  const std::string expected = "a colour [r, g, b, a] or \"#rrggbb[aa]\"";
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s.size() != 7 && s.size() != 9) json_detail::Fail(j, expected);
    if (s[0] != '#') json_detail::Fail(j, expected);
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      int hi = json_detail::HexDigit(s[1 + i * 2]), lo = json_detail::HexDigit(s[2 + i * 2]);
      if (hi < 0 || lo < 0) json_detail::Fail(j, expected);
      channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    c = {channels[0], channels[1], channels[2], channels[3]};
    return;
  }
  Color r;
  json_detail::Numbers(j, {"r", "g", "b", "a"}, {&r.r, &r.g, &r.b, &r.a}, 3, expected);
  c = r;
}

inline void to_json(nlohmann::json& j, const Rect& r) {
  j = nlohmann::json::array({r.x, r.y, r.width, r.height});
}
inline void from_json(const nlohmann::json& j, Rect& r) {
  Rect o;
  json_detail::Numbers(j, {"x", "y", "width", "height"}, {&o.x, &o.y, &o.width, &o.height}, 4,
                       "a rectangle [x, y, width, height]");
  r = o;
}

}  // namespace engine
