#pragma once
// UITextField: a one-line text entry on a widget. A click focuses it: the platform's text input
// starts (IME composition included), typed text is appended up to maxChars characters, Backspace
// takes the last character away, Enter raises onSubmit with the text and Escape puts the text
// back as it was; either ends the entry, as does deactivating the object. While focused it takes
// every key press at the widget stage, so panel shortcuts do not fire under the typing. The label
// it writes (`label`) shows a caret while focused.
#include <SDL2/SDL_events.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/widgets/UIEvent.h"
#include "engine/widgets/UIInteractive.h"

namespace engine {

class UILabel;
struct PlatformEvent;

class UITextField : public UIInteractive {
  ENGINE_COMPONENT(UITextField)
 public:
  UITextField() = default;
  UITextField(const UITextField& o) : UIInteractive(o), label(o.label), maxChars(o.maxChars), text_(o.text_) {}

  UILabel* label = nullptr;  // the label that shows the text (set in the template)
  int maxChars = 24;  // in characters (code points), not bytes

  const std::string& Text() const { return text_; }
  void SetText(std::string_view text);
  bool Focused() const { return focused_; }
  void Focus();
  // Ends the entry; with submit, onSubmit is raised with the text, otherwise it is put back.
  void EndEdit(bool submit);

  // Raised with the text when Enter ends an entry.
  UIEvent<const std::string&> onSubmit;
  // Raised after every change while typing.
  UIEvent<const std::string&> onChange;

  // The number of characters (code points) of UTF-8 text.
  static std::size_t CountChars(std::string_view text);
  // `text` without its last character (a whole UTF-8 sequence).
  static std::string DropLastChar(std::string_view text);

  void OnPointerClick() override;
  void OnDisable() override;
  void RemapReferences(const ObjectMap& map) override;

 private:
  void OnEvent(PlatformEvent& e);
  void Show();
  std::string text_;
  std::string before_;  // the text when the entry began
  bool focused_ = false;
  Subscription events_;
};

}  // namespace engine
