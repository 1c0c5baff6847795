/*
 * Checks how vectors, rectangles, colours and rotations are read from JSON and written back. The
 * accepted forms come first, each compared with the value it stands for, then a rotation is
 * written and read again. The second test takes malformed values, each of which has to raise a
 * type error instead of giving a partly filled value.
 */
#include <gtest/gtest.h>

#include "engine/asset/MathJson.h"

using nlohmann::json;

namespace {

TEST(MathJson, AcceptsArraysObjectsAndHexColours) {
  EXPECT_EQ(json::parse("[1, 2]").get<engine::Vector2>(), (engine::Vector2{1, 2}));
  EXPECT_EQ(json::parse(R"({"y": 2, "x": 1})").get<engine::Vector2>(), (engine::Vector2{1, 2}));
  EXPECT_EQ(json::parse(R"({"x": 1, "y": 2, "z": 3})").get<engine::Vector3>(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(json::parse("[0, 0, 4, 2]").get<engine::Rect>(), (engine::Rect{0, 0, 4, 2}));
  EXPECT_EQ(json::parse(R"({"x": 1, "y": 2, "width": 3, "height": 4})").get<engine::Rect>(),
            (engine::Rect{1, 2, 3, 4}));
  // Three numbers leave out alpha, which then becomes 1. In hex the alpha pair comes last, so
  // "#00ff0000" is green with alpha 0.
  EXPECT_EQ(json::parse("[0.5, 0.25, 0]").get<engine::Color>(), (engine::Color{0.5f, 0.25f, 0, 1}));
  EXPECT_EQ(json::parse(R"({"r": 1, "g": 0, "b": 0, "a": 0})").get<engine::Color>(), (engine::Color{1, 0, 0, 0}));
  EXPECT_EQ(json::parse(R"("#FF0000")").get<engine::Color>(), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(json::parse(R"("#00ff0000")").get<engine::Color>(), (engine::Color{0, 1, 0, 0}));

  // Euler degrees (z, then x, then y) or a quaternion as it is, normalised.
  engine::Quaternion yaw = json::parse("[0, 90, 0]").get<engine::Quaternion>();
  // A turn of 90 degrees about y takes forward (0, 0, 1) to (1, 0, 0).
  engine::Vector3 forward = yaw * engine::Vector3::Forward();
  EXPECT_NEAR(forward.x, 1, 1e-6f);
  EXPECT_NEAR(forward.z, 0, 1e-6f);
  engine::Quaternion same = json::parse(R"({"x": 0, "y": 90, "z": 0})").get<engine::Quaternion>();
  EXPECT_NEAR(same.y, yaw.y, 1e-6f);
  // Four numbers are x, y, z and w. Their length here is 2, and dividing by it gives the identity.
  engine::Quaternion raw = json::parse("[0, 0, 0, 2]").get<engine::Quaternion>();
  EXPECT_EQ(raw, engine::Quaternion::Identity());

  // Written as arrays; a rotation as rounded Euler angles that read back the same.
  EXPECT_EQ(json(engine::Color{1, 0, 0, 1}), json::parse("[1.0, 0.0, 0.0, 1.0]"));
  json written = json(engine::Quaternion::Euler(30, 45, 10));
  // The written forms are compared, not the quaternions, because the rounding of the angles can
  // change the last digits.
  EXPECT_EQ(json(written.get<engine::Quaternion>()), written);
  EXPECT_EQ(written, json::parse("[30.0, 45.0, 10.0]"));
}

TEST(MathJson, RefusesMalformedValues) {
  // Among these are wrong counts, a missing or wrong key, text in place of a number, and hex
  // colours with a bad length, a bad digit or no "#".
  const char* bad[][2] = {
      {"Vector2", "[1]"},          {"Vector2", "[1, 2, 3]"},       {"Vector2", R"({"x": 1})"},
      {"Vector3", R"([1, "2", 3])"}, {"Vector3", R"({"x": 1, "y": 2, "w": 3})"}, {"Vector3", "3"},
      {"Color", R"("#12345")"},    {"Color", R"("#gg0000")"},      {"Color", R"("ff0000")"},
      {"Color", "[1, 1]"},         {"Rect", "[1, 2, 3]"},          {"Quaternion", "[1, 2]"},
      {"Quaternion", "true"}};
  for (const auto& [type, text] : bad) {
    json j = json::parse(text);
    // The copy is needed because a lambda cannot capture a structured binding before C++20; it
    // also makes == compare the text and not the pointers.
    std::string t = type;
    auto read = [&] {
      if (t == "Vector2") j.get<engine::Vector2>();
      if (t == "Vector3") j.get<engine::Vector3>();
      if (t == "Color") j.get<engine::Color>();
      if (t == "Rect") j.get<engine::Rect>();
      if (t == "Quaternion") j.get<engine::Quaternion>();
    };
    // A type name that none of the branches knows would throw nothing and so fail here.
    EXPECT_THROW(read(), json::type_error) << type << " " << text;
  }
}

}  // namespace
