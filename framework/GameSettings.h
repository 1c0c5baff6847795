#pragma once
// The settings the game reads (ranking server and its time-out, the editor's test identity, ad
// ids, outside links, the frame-rate label), declared with their types and ranges beside the
// engine's own. The program declares them before it reads the settings file.
namespace engine {
class Settings;
}

namespace reef {

void DeclareGameSettings(engine::Settings& settings);

}  // namespace reef
