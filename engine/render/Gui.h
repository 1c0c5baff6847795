#pragma once
// Gui: immediate-mode text for OnGUI. Label(rect, text, style) draws on the current engine's
// output in pixels (origin top-left), through its render pipeline's text state (GuiText). Glyph
// images are cached per text, size and colour while they are used, so a steady HUD costs no
// allocation. The font file is the setting "render.font".
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, MiddleLeft, MiddleCenter, LowerCenter };

struct GuiStyle {
  int fontSize = 24;  // pixels
  Color color = Color::White();
  TextAnchor alignment = TextAnchor::UpperLeft;
};

class Gui {
 public:
  // Draws text inside rect (clipped to it). Does nothing outside a frame's OnGUI pass, without
  // an output, or when the font cannot be opened (one error is logged).
  static void Label(Rect rect, std::string_view text, const GuiStyle& style = {});
  // Width and height in pixels the text would take (0, 0 without a font or a render pipeline).
  static Vector2 MeasureText(std::string_view text, int fontSize);
  // Closes the current engine's text (faces, cached texts); the next label opens the font again.
  static void Shutdown();
  static const char* DefaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
};

}  // namespace engine
