/*
 * Writes a localized message into the label on the same object. OnEnable subscribes to language
 * changes and refreshes at once; OnDisable and the destructor both end the subscription.
 */
#include "ui/LocalizedLabel.h"

#include "data/gmStringSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/widgets/UILabel.h"
#include "framework/FrameWork.h"

namespace reef {

LocalizedLabel::~LocalizedLabel() { Unsubscribe(); }

void LocalizedLabel::OnEnable() {
  if (!subscribed_) {
    token_ = gmStringSystem::OnLanguageChanged.Subscribe([this] { Refresh(); });
    subscribed_ = true;
  }
  Refresh();  // the language may have changed while the caption was hidden
}

void LocalizedLabel::OnDisable() { Unsubscribe(); }

// The handler captures this, so it must go before the object does; the flag makes a repeated call
// do nothing.
void LocalizedLabel::Unsubscribe() {
  if (!subscribed_) return;
  gmStringSystem::OnLanguageChanged.Unsubscribe(token_);
  subscribed_ = false;
}

void LocalizedLabel::Refresh() {
  gmStringSystem* strings = FrameWork::gString;
  engine::UILabel* label = GetGameObject().GetComponent<engine::UILabel>();
  // An id of 1 reads index 0, so smaller ids keep the existing text.
  if (!strings || !label || mid <= 0) return;
  std::string text = strings->GetString(mid - 1);  // GetString(n) answers message id n + 1
  label->SetText(upperCase ? gmStringSystem::ToUpperAscii(std::move(text)) : text);
}

ENGINE_REGISTER_COMPONENT(LocalizedLabel, t) {
  t.Field("mid", &LocalizedLabel::mid);
  t.Field("upperCase", &LocalizedLabel::upperCase);
}

}  // namespace reef
