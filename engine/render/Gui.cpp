#include "engine/render/Gui.h"

#include "engine/core/Engine.h"
#include "engine/render/GuiText.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderRegistry.h"

namespace engine {
namespace {

// The current engine's text, when it has a render pipeline (nothing is made by asking).
GuiText* CurrentText() {
  Engine* engine = Engine::Current();
  RenderRegistry* rendering = engine ? engine->RenderingIfMade() : nullptr;
  RenderPipeline* pipeline = rendering ? rendering->Pipeline() : nullptr;
  return pipeline ? &pipeline->Text() : nullptr;
}

}  // namespace

void Gui::Label(Rect rect, std::string_view text, const GuiStyle& style) {
  if (GuiText* t = CurrentText()) t->Label(rect, text, style);
}

Vector2 Gui::MeasureText(std::string_view text, int fontSize) {
  GuiText* t = CurrentText();
  return t ? t->MeasureText(text, fontSize) : Vector2{};
}

void Gui::Shutdown() {
  if (GuiText* t = CurrentText()) t->Close();
}

}  // namespace engine
