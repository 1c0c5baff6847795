#pragma once
// The settings the game reads (ranking server and its time-out, the editor's test identity, ad
// ids, outside links, the frame-rate label), declared with their types and ranges beside the
// engine's own, and the game's name in the engine's settings that show or keep one (window title,
// house cards' title, profile folder). The program declares them before it reads the settings
// file, which may override them.
namespace engine {
class Settings;
}

namespace reef {

void DeclareGameSettings(engine::Settings& settings);

}  // namespace reef
