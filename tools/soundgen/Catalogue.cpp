/*
 * Ties each clip name to its kind and render function in one fixed table, handed out as a
 * read-only view.
 */
#include "tools/soundgen/Sounds.h"

namespace soundgen {

std::span<const SoundDef> Catalogue() {
  // Static because the returned span does not own the entries; an automatic array would leave it
  // dangling.
  static constexpr SoundDef kSounds[] = {
      {"Ui_Btn001", SoundKind::Effect, RenderButtonClick}, {"Point_001", SoundKind::Effect, RenderPickup},
      {"Die_001", SoundKind::Effect, RenderCrash},         {"Drag_001", SoundKind::Effect, RenderSwish},
      {"Random_001", SoundKind::Effect, RenderRandomRoll}, {"Gift_001", SoundKind::Effect, RenderGiftChime},
      {"NewBest_001", SoundKind::Effect, RenderNewBestFanfare},
      {"BGM_001", SoundKind::Music, RenderMenuTheme},      {"BGM_Ingame001", SoundKind::Music, RenderRunTheme},
  };
  return kSounds;
}

}  // namespace soundgen
