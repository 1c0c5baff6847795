#pragma once
// UIRanking: the "_Ranking" panel. Shows the collection progress (fish of 30, challenges of 27)
// at once, then asks the ranking server for the ten best times and the player's own entry and
// fills the rows when the reply comes. A best time the server does not know yet is kept and sent
// again; a higher one from the server is taken into the profile.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/task/Task.h"
#include "ui/UIBase.h"

namespace engine {
class UIButton;
class UILabel;
class UISprite;
}  // namespace engine

namespace reef {

class UIRankingItem;

class UIRanking : public UIBase {
  ENGINE_COMPONENT(UIRanking)
 public:
  // The place shown while the player has none on the ranking.
  static constexpr const char* kNoRank = "\xE2\x80\x93";  // an en dash
  static constexpr int kRows = 10;
  static constexpr int kFishTotal = 30;
  static constexpr int kChallengeTotal = 27;

  UIRanking() = default;
  UIRanking(const UIRanking& o);
  void RemapReferences(const engine::ObjectMap& map) override;

  engine::Task Show(float delay) override;
  // The ranking request's reply text.
  void OnCompleteRank(const std::string& res);
  void OnClose();
  // A row's Watch button: fetches that player's verified run, hides the ranking while the run
  // plays through the menu's playback, and shows the ranking again once it has ended.
  void OnWatch(const std::string& userId);
  // The fetch's outcome (status 200 with the reply, an error status, or 0 without an answer).
  void OnWatchReply(long status, const std::string& reply);

  void OnEnable() override;
  void OnDisable() override;

  engine::UILabel* lbRank = nullptr;
  engine::UILabel* lbBest = nullptr;
  engine::UILabel* lbFish = nullptr;
  engine::UILabel* lbChallenge = nullptr;
  engine::UISprite* spProgressBar = nullptr;
  engine::UILabel* lbProgress = nullptr;
  // The ten rows, first place first (template references).
  std::vector<UIRankingItem*> rankingItems;
  engine::UIButton* btnClose = nullptr;
  // "offline" while the ranking cannot be fetched; empty otherwise.
  engine::UILabel* lbStatus = nullptr;

 protected:
  void Awake() override;

 private:
  void SetStatus(int messageId);
  void RequestRanking();
  void OnExchangeEnded();
  bool OnKey(const SDL_KeyboardEvent& key) override;
  bool buttonBound_ = false;
  bool waiting_ = false;  // a request of this panel is in flight
  bool replied_ = false;  // its reply was readable
  bool listening_ = false;
  bool watchBound_ = false;
  bool fetchingRun_ = false;  // a Watch fetch is in flight
  engine::EventToken exchangeToken_ = 0;
};

}  // namespace reef
