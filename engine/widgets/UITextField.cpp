/*
 * Edits one line of UTF-8 text from platform events while focused. Focusing saves the text and
 * subscribes to the widget stage; ending the entry drops that subscription and either submits or
 * restores the saved text. Edits go to the end of the text, and the label is rewritten before
 * handlers hear of a change.
 */
#include "engine/widgets/UITextField.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {
namespace {

// UTF-8 bytes after the first of a sequence have the form 10xxxxxx, so counting the other bytes
// counts code points.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

void StartPlatformTextInput(bool on) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;  // headless: nothing to start
  if (on) SDL_StartTextInput();
  else SDL_StopTextInput();
}

}  // namespace

std::size_t UITextField::CountChars(std::string_view text) {
  std::size_t n = 0;
  for (char c : text)
    if (!Continuation(c)) ++n;
  return n;
}

std::string UITextField::DropLastChar(std::string_view text) {
  // Steps back over continuation bytes, then over the lead byte: for "aé" (61 C3 A9) end goes 3,
  // 2, 1 and "a" is left. Empty text stays empty.
  std::size_t end = text.size();
  while (end > 0 && Continuation(text[end - 1])) --end;
  if (end > 0) --end;
  return std::string(text.substr(0, end));
}

void UITextField::SetText(std::string_view text) {
  text_ = std::string(text);
  Show();
}

void UITextField::Focus() {
  if (focused_ || !IsActiveAndEnabled()) return;
  focused_ = true;
  before_ = text_;
  events_ = GetEngine().Events().WidgetStage().Connect([this](PlatformEvent& e) { OnEvent(e); });
  StartPlatformTextInput(true);
  Show();
}

void UITextField::EndEdit(bool submit) {
  if (!focused_) return;
  // Cleared before anything else, so a nested or repeated call returns at the check above and the
  // caret is gone when Show runs.
  focused_ = false;
  events_.Reset();
  StartPlatformTextInput(false);
  if (!submit) text_ = before_;
  Show();
  // Raised last, when the entry is fully closed, so a handler may call Focus again.
  if (submit) onSubmit.Raise(text_);
}

void UITextField::OnPointerClick() { Focus(); }

void UITextField::OnDisable() { EndEdit(false); }

void UITextField::OnEvent(PlatformEvent& e) {
  const SDL_Event& s = e.sdl;
  if (s.type == SDL_TEXTINPUT) {
    std::string_view typed(s.text.text);
    // Character by character, so a long paste stops at the limit on a whole character.
    for (std::size_t i = 0; i < typed.size() && CountChars(text_) < static_cast<std::size_t>(std::max(maxChars, 0));) {
      // Length of one sequence, 3 bytes for "€". With 23 of 24 characters used, typing "é€"
      // appends only "é".
      std::size_t len = 1;
      while (i + len < typed.size() && Continuation(typed[i + len])) ++len;
      text_.append(typed.substr(i, len));
      i += len;
    }
    e.handled = true;
    Show();
    onChange.Raise(text_);
    return;
  }
  if (s.type == SDL_MOUSEBUTTONDOWN) {
    // A press elsewhere ends the entry as Enter would (the press itself goes on).
    EndEdit(true);
    return;
  }
  if (s.type != SDL_KEYDOWN) return;
  // Marked handled before the switch, so keys that do nothing here are consumed as well.
  e.handled = true;
  switch (s.key.keysym.sym) {
    case SDLK_BACKSPACE:
      if (!text_.empty()) {
        text_ = DropLastChar(text_);
        Show();
        onChange.Raise(text_);
      }
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: EndEdit(true); break;
    case SDLK_ESCAPE: EndEdit(false); break;
    default: break;
  }
}

void UITextField::Show() {
  if (label) label->SetText(focused_ ? text_ + "|" : text_);
}

void UITextField::RemapReferences(const ObjectMap& map) {
  label = map.Map(label);
}

ENGINE_REGISTER_COMPONENT(UITextField, t) {
  t.Reference("label", &UITextField::label);
  t.Field("maxChars", &UITextField::maxChars);
}

}  // namespace engine
