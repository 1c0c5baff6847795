// Sound and steering components built from template JSON, with a clip from an asset folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/asset/AssetStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/asset/Template.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/input/DragRecognizer.h"
#include "engine/input/ManualTranslate2D.h"
#include "engine/input/TouchInput.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Builds a mono, 16-bit, 8000 Hz WAV file of silence with the given number of sample bytes.
std::string Wav(std::uint32_t dataBytes) {
  // Gives the n lowest bytes of v, lowest first, as WAV requires: le(8000, 4) is 40 1f 00 00 in
  // hex.
  auto le = [](std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return s;
  };
  // The RIFF size leaves out its own first 8 bytes, so a 44-byte header gives 36 plus the data.
  // The byte rate is 8000 frames times 2 bytes, or 16000.
  return "RIFF" + le(36 + dataBytes, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
         le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(dataBytes, 4) + std::string(dataBytes, '\0');
}

class TemplateFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder,
    // which TearDown deletes whole.
    root_ = fs::temp_directory_path() / ("reef-template-fields-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "Sounds");
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test reads it.
    std::ofstream(root_ / "Sounds" / "beep.wav", std::ios::binary) << Wav(8000);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
  Engine engine_;
};

}  // namespace

TEST_F(TemplateFieldsTest, SoundAndSteeringComponentsComeFromTheirFields) {
  // The template is handed a pointer to this store, so the store has to be alive while the clip
  // path is resolved.
  AssetStore store(root_);
  Template tpl(nlohmann::json::parse(R"({
    "name": "Fish",
    "components": [
      {"type": "AudioSource", "fields": {"clip": "Sounds/beep", "loop": true, "volume": 0.25,
                                         "mute": true, "pitch": 1.5, "playOnAwake": false}},
      {"type": "AudioListener"},
      {"type": "TouchInput", "enabled": false},
      {"type": "ManualTranslate2D", "fields": {"scale": "DeltaTime", "space": "Self",
                                               "directionA": [0, 0, 1], "directionB": [0, 1, 0],
                                               "multiplier": 0.02}}
    ]})"), "", &store);
  GameObject* fish = Instantiate(tpl);
  ASSERT_NE(fish, nullptr);

  auto* source = fish->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(source->Clip(), nullptr);
  // The path in the template has no file extension, and the clip is named after its last part.
  EXPECT_EQ(source->Clip()->Name(), "beep");
  // 8000 data bytes at 16000 bytes per second give half a second.
  EXPECT_DOUBLE_EQ(source->Clip()->Length(), 0.5);
  EXPECT_TRUE(source->Loop());
  EXPECT_FLOAT_EQ(source->Volume(), 0.25f);
  EXPECT_TRUE(source->Mute());
  EXPECT_FLOAT_EQ(source->Pitch(), 1.5f);
  EXPECT_FALSE(source->IsPlaying());  // play on awake was off

  EXPECT_EQ(AudioListener::Current(), fish->GetComponent<AudioListener>());
  // The TouchInput component was built with enabled set to false, so it must not have switched
  // touch on.
  EXPECT_FALSE(engine_.Drags().TouchActive());

  auto* steer = fish->GetComponent<ManualTranslate2D>();
  ASSERT_NE(steer, nullptr);
  EXPECT_EQ(steer->Scale(), ManualTranslate2D::ScaleType::DeltaTime);
  EXPECT_EQ(steer->Space(), Transform::Space::Self);
  EXPECT_EQ(steer->DirectionA(), (Vector3{0, 0, 1}));
  EXPECT_FLOAT_EQ(steer->Multiplier(), 0.02f);

  // Written back, the same fields come out.
  const nlohmann::json written = Template::Write(*fish);
  // The quotes are part of the search, so the clip must be written as its full asset path, not as
  // "beep", and the mode as its name, not as a number.
  const std::string text = written.dump();
  EXPECT_NE(text.find("\"Sounds/beep\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"DeltaTime\""), std::string::npos) << text;
}

// Each string is wrong for its own enum field: "Local" is refused for space, where the test above
// accepts "Self".
TEST_F(TemplateFieldsTest, AnUnknownSteeringModeIsATemplateError) {
  for (const char* fields : {R"({"scale": "Sometimes"})", R"({"space": "Local"})"}) {
    SCOPED_TRACE(fields);
    // A braced list of string-and-value pairs becomes a JSON object; the extra braces around the
    // component make the one-element array.
    nlohmann::json node = {{"name", "Fish"},
                           {"components", {{{"type", "ManualTranslate2D"}, {"fields", nlohmann::json::parse(fields)}}}}};
    EXPECT_THROW(Instantiate(Template(node)), TemplateError);
  }
}
