// Every clip the game plays, by the name its sound table uses, and the renderer of each.
// Effects are mono one-shots; music is a stereo loop whose last frame flows into its first.
#pragma once

#include <span>
#include <string_view>

#include "tools/soundgen/Signal.h"

namespace soundgen {

enum class SoundKind { Effect, Music };

struct SoundDef {
  std::string_view name;
  SoundKind kind;
  Signal (*render)();
};

// Ui_Btn001, Point_001, Die_001, Drag_001, Random_001, Gift_001, NewBest_001, BGM_001,
// BGM_Ingame001.
std::span<const SoundDef> Catalogue();

Signal RenderButtonClick();  // Ui_Btn001
Signal RenderPickup();       // Point_001
Signal RenderCrash();        // Die_001
Signal RenderSwish();        // Drag_001
Signal RenderRandomRoll();   // Random_001
Signal RenderGiftChime();    // Gift_001
Signal RenderNewBestFanfare();  // NewBest_001
Signal RenderMenuTheme();    // BGM_001
Signal RenderRunTheme();     // BGM_Ingame001

}  // namespace soundgen
