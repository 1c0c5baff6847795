#pragma once
// LocalizedLabel: gives the label on its object the interface text of a message id of the string
// files, in the current language, and follows every language change. Panel templates put it on
// their static captions (button texts, titles); the text written in the template stays when no
// string system is running.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace engine {
class UILabel;
}

namespace reef {

class LocalizedLabel : public engine::Behaviour {
  ENGINE_COMPONENT(LocalizedLabel)
 public:
  LocalizedLabel() = default;
  LocalizedLabel(const LocalizedLabel& o) : engine::Behaviour(o), mid(o.mid), upperCase(o.upperCase) {}
  ~LocalizedLabel() override;

  // The message id ("mid") in the string files.
  int mid = 0;
  // Latin letters in capitals (a caption style; other scripts are left as they are).
  bool upperCase = false;

  void OnEnable() override;
  void OnDisable() override;
  // Sets the label's text from the string system (nothing happens without one).
  void Refresh();


 private:
  void Unsubscribe();
  engine::EventToken token_ = 0;
  bool subscribed_ = false;
};

}  // namespace reef
