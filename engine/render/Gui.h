#pragma once
// Gui: immediate-mode text for OnGUI. Label(rect, text, style) draws on the output in pixels
// (origin top-left). Glyph images are cached per text, size and colour while they are used, so
// a steady HUD costs no allocation. The font file is the setting "render.font".
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class RenderDevice;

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
  // Width and height in pixels the text would take (0, 0 without a font).
  static Vector2 MeasureText(std::string_view text, int fontSize);

  // Frame side (the render pipeline calls these).
  static void BeginFrame(RenderDevice& device);
  static void EndFrame();
  static void Shutdown();
  static const char* DefaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
};

}  // namespace engine
