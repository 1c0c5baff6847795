/*
 * Shows the player's own progress from the profile first, then asks the ranking client for the
 * online list and fills the rows from its reply. Show clears the rows and waits for the base
 * panel's Show before the request goes out; OnCompleteRank handles a reply, while OnExchangeEnded
 * covers a request that ended without one. The two share waiting_ and replied_, so the status line
 * changes from loading to empty or offline. A Watch press takes a separate path: the fetched run
 * is decoded and handed to UIMenu, and the panel hides while it plays.
 */
#include "ui/UIRanking.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <string>

#include "data/gmSoundSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/widgets/NumberFormat.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "framework/FrameWork.h"
#include "framework/gmUtility.h"
#include "game/GameSystem.h"
#include "replay/ReplayFile.h"
#include "online/ClientNetManager.h"
#include "online/RankRes.h"
#include "online/WatchRes.h"
#include "player/PlayerSystem.h"
#include "ui/LocalizedLabel.h"
#include "ui/UIMenu.h"
#include "ui/UIRankingItem.h"
#include "ui/UISystem.h"

namespace reef {

namespace {
// Message ids of the status line.
constexpr int kMidLoading = 9;
constexpr int kMidOffline = 60;
constexpr int kMidCannotWatch = 241;

// The ranking client when there is one (asking for it must not make one at teardown).
ClientNetManager* Net() { return ClientNetManager::HasInstance() ? ClientNetManager::I() : nullptr; }
}  // namespace

// Copies the row references but none of the binding or listening flags, so a copied panel
// subscribes its own handlers in Awake and OnEnable.
UIRanking::UIRanking(const UIRanking& o) : UIBase(o), rankingItems(o.rankingItems) {}

// The copied row pointers still name the source panel's rows until they are mapped here.
void UIRanking::RemapReferences(const engine::ObjectMap& map) {
  UIBase::RemapReferences(map);
  for (UIRankingItem*& item : rankingItems) item = map.Map(item);
}

// Widgets are looked up by child name, so renaming a child in the template leaves its pointer
// null; later uses test for that. The two bound flags keep a repeated Awake from subscribing a
// handler twice, which would run it twice per press.
void UIRanking::Awake() {
  UIBase::Awake();
  engine::GameObject* go = &GetGameObject();
  lbRank = gmUtility::GetComponentInChildren<engine::UILabel>(go, "Rank", true);
  lbBest = gmUtility::GetComponentInChildren<engine::UILabel>(go, "Best", true);
  lbFish = gmUtility::GetComponentInChildren<engine::UILabel>(go, "Fish", true);
  lbChallenge = gmUtility::GetComponentInChildren<engine::UILabel>(go, "Challenge", true);
  spProgressBar = gmUtility::GetComponentInChildren<engine::UISprite>(go, "ProgressBar", true);
  lbProgress = gmUtility::GetComponentInChildren<engine::UILabel>(go, "lbProgress", true);
  lbStatus = gmUtility::GetComponentInChildren<engine::UILabel>(go, "Status", true);
  btnClose = gmUtility::GetComponentInChildren<engine::UIButton>(go, "Close", true);
  if (static_cast<int>(rankingItems.size()) != kRows)
    engine::Log::Warning("UIRanking: the template gives {} rows, not {}", rankingItems.size(), kRows);
  if (!buttonBound_ && btnClose) {
    buttonBound_ = true;
    btnClose->onClick.Subscribe([this] { OnClose(); });
  }
  if (!watchBound_) {
    watchBound_ = true;
    for (UIRankingItem* item : rankingItems)
      if (item) item->WatchPressed.Subscribe([this](const std::string& userId) { OnWatch(userId); });
  }
}

// An id of 0 blanks the line. A label without a LocalizedLabel is blanked for any id, since there
// is nothing to turn the id into text.
void UIRanking::SetStatus(int messageId) {
  if (!lbStatus) return;
  auto* localized = lbStatus->GetGameObject().GetComponent<LocalizedLabel>();
  if (messageId == 0 || !localized) {
    lbStatus->SetText("");
    // The stored id is cleared along with the text, so the old message does not stay attached to
    // the label.
    if (localized) localized->mid = 0;
    return;
  }
  localized->mid = messageId;
  localized->Refresh();
}

engine::Task UIRanking::Show(float delay) {
  PlayerSystem* player = FrameWork::gPlayer;
  // Until the server answers (and whenever it cannot): no place yet, and the best this
  // profile knows.
  if (lbRank) lbRank->SetText(kNoRank);
  if (lbBest) lbBest->SetText(engine::FormatN0(player ? player->BestScore() : 0));
  const int fish = player ? player->MyFishCount() : 0;
  // The index counts from 1 and names the current challenge, so index 1 means 0 done and index 9
  // means 8 done.
  const int challengesDone = player ? static_cast<int>(player->ChallengeIndex) - 1 : 0;
  // The 30 here and the 27 below are written out, while the bar divides by kFishTotal and
  // kChallengeTotal; a change to one needs the other.
  if (lbFish) lbFish->SetText(engine::FormatText("{0}/30", {std::int64_t{fish}}));
  if (lbChallenge) lbChallenge->SetText(engine::FormatText("{0}/27", {std::int64_t{challengesDone}}));
  // Fish and challenges weigh the same. With 12 fish and 8 challenges this is 20 / 57 = 0.35, and
  // the label, rounded down, reads 35%, so 100% appears only when nothing is left.
  const float amount = static_cast<float>(fish + challengesDone) / static_cast<float>(kFishTotal + kChallengeTotal);
  if (spProgressBar) spProgressBar->SetFillAmount(amount);
  if (lbProgress)
    lbProgress->SetText(engine::FormatText("{0}%", {std::int64_t{static_cast<int>(std::floor(amount * 100.0f))}}));
  for (UIRankingItem* item : rankingItems)
    if (item) item->SetInit();
  SetStatus(0);
  // The request waits until the base Show has finished. The rows were cleared before it, so
  // entries of an earlier visit are not seen meanwhile.
  co_await UIBase::Show(delay);
  RequestRanking();
}

void UIRanking::RequestRanking() {
  ClientNetManager* net = Net();
  if (!net || !net->CanRequest()) {
    SetStatus(kMidOffline);
    return;
  }
  SetStatus(kMidLoading);
  // Both flags are set before the request goes out, so its reply and its end find them ready.
  waiting_ = true;
  replied_ = false;
  net->Rank([this](const std::string& reply) { OnCompleteRank(reply); });
}

// Relies on the reply being delivered before the exchange's end; otherwise a good ranking would
// briefly read as offline. Without waiting_, an end this panel is not waiting for would change the
// line.
void UIRanking::OnExchangeEnded() {
  if (!waiting_) return;
  waiting_ = false;
  // An error or a time-out never reaches OnCompleteRank.
  if (!replied_) SetStatus(kMidOffline);
}

void UIRanking::OnCompleteRank(const std::string& res) {
  // Set before parsing: an unreadable reply counts as replied too, and the branches below put up
  // the offline line themselves.
  replied_ = true;
  std::string error;
  std::optional<RankRes> parsed = RankRes::CreateFromJSON(res, &error);
  if (!parsed) {
    engine::Log::Error("UIRanking: the ranking reply cannot be read: {}", error);
    SetStatus(kMidOffline);
    return;
  }
  if (parsed->result != 1) {
    SetStatus(kMidOffline);
    return;
  }
  SetStatus(0);
  const RankRes& rank = *parsed;
  // The shorter of the two lists decides. Seven entries for ten rows fill seven, and the other
  // three stay as Show emptied them.
  const size_t rows = std::min(rank.topTen.size(), rankingItems.size());
  for (size_t i = 0; i < rows; ++i)
    if (rankingItems[i]) {
      rankingItems[i]->SetData(&rank.topTen[i]);
      // The player's own place, when it is among the ten.
      if (rank.myRank.rank > 0 && rank.topTen[i].rank == rank.myRank.rank &&
          rank.topTen[i].nickName == rank.myRank.nickName)
        rankingItems[i]->SetHighlight(true);
    }
  PlayerSystem* player = FrameWork::gPlayer;
  const int localBest = player ? player->BestScore() : 0;
  // A player the server does not rank yet has no place ("–", not 0); the best shown is the
  // better of the server's and this profile's (a best not sent yet is sent again below).
  if (lbRank) lbRank->SetText(rank.myRank.rank > 0 ? engine::FormatText("{0}", {std::int64_t{rank.myRank.rank}}) : kNoRank);
  if (lbBest) lbBest->SetText(engine::FormatN0(std::max<std::int64_t>(rank.myRank.clearTime, localBest)));
  if (!player) return;
  // With a local best of 95, a server time of 80 sends 95 again and leaves the profile alone, a
  // server time of 120 raises the profile to 120, and 95 changes nothing. An unranked player with
  // no local best sends nothing.
  if (rank.myRank.rank == 0 || rank.myRank.clearTime < localBest) {
    // The server has not got our best time (it was never sent, or it was lost): keep ours and
    // send it again rather than lower it on the server's word.
    if (localBest > 0)
      if (ClientNetManager* net = Net()) {
        engine::Log::Info("UIRanking: the server knows {} s, the local best is {} s; sending it again",
                          rank.myRank.clearTime, localBest);
        // The value is handed over first, because SendPendingBest takes none itself.
        net->KeepPendingBest(localBest);
        net->SendPendingBest();
      }
    return;
  }
  if (rank.myRank.clearTime > localBest) player->SetBestScore(rank.myRank.clearTime);
}

void UIRanking::OnWatch(const std::string& userId) {
  ClientNetManager* net = Net();
  GameSystem* game = FrameWork::gGame;
  // A press is ignored, without a sound, while another fetch runs or outside the Prepare state.
  // Closing the panel does not clear fetchingRun_; the reply does, so reopening it cannot start a
  // second fetch alongside the first.
  if (!net || fetchingRun_ || !game || game->GetGameState() != eGameState::Prepare) return;
  if (FrameWork::gSound) FrameWork::gSound->Play("Ui_Btn001");
  fetchingRun_ = true;
  SetStatus(kMidLoading);
  net->Watch(userId, [this](long status, const std::string& reply) { OnWatchReply(status, reply); });
}

// Status 0 skips the parser; any other status, an error included, has its text parsed. Whichever
// step fails leaves its reason in error for the log.
void UIRanking::OnWatchReply(long status, const std::string& reply) {
  fetchingRun_ = false;
  std::string error = status == 0 ? "no answer" : "";
  std::optional<WatchRes> run = status == 0 ? std::nullopt : WatchRes::CreateFromJSON(reply, &error);
  std::optional<Replay> replay;
  if (run) {
    // The bytes are a view into run->replay, so run has to outlive the decoding.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(run->replay.data());
    ReplayRead read = DecodeReplay({bytes, run->replay.size()});
    if (read) replay = std::move(read.replay);
    else error = read.reason;
  }
  // Closed meanwhile: the player has moved on.
  if (!GetGameObject().ActiveSelf()) return;
  // The ranking hides only after WatchReplay has accepted the run; a refusal leaves it open with
  // the message. The callback captures nothing and finds the panel by name once the run has ended.
  UIMenu* menu = UIMenu::Get();
  if (replay && menu &&
      menu->WatchReplay(std::move(*replay), [] {
        if (FrameWork::gUI) FrameWork::gUI->ShowPanel("_Ranking");
      })) {
    engine::Log::Info("UIRanking: watching the run of {} ({} s)", run->nickName, run->clearTime);
    SetStatus(0);
    if (FrameWork::gUI) FrameWork::gUI->HidePanel("_Ranking");
    return;
  }
  // An empty error means the replay was decoded, but there was no menu or it refused the run.
  engine::Log::Warning("UIRanking: the run cannot be watched: {}", error.empty() ? "the game cannot play it" : error);
  SetStatus(kMidCannotWatch);
}

void UIRanking::OnClose() {
  if (FrameWork::gSound) FrameWork::gSound->Play("Ui_Btn001");
  if (FrameWork::gUI) FrameWork::gUI->HidePanel("_Ranking");
}

// ---- the exchange's end (for the offline line) and Escape, while the panel is shown

void UIRanking::OnEnable() {
  UIBase::OnEnable();
  if (listening_) return;
  if (ClientNetManager* net = Net())
    exchangeToken_ = net->ExchangeEnded.Subscribe([this] { OnExchangeEnded(); });
  listening_ = true;
}

void UIRanking::OnDisable() {
  if (listening_) {
    if (ClientNetManager* net = Net()) net->ExchangeEnded.Unsubscribe(exchangeToken_);
    listening_ = false;
  }
  // A request still running when the panel closes is no longer waited for, so its end does not
  // write an offline line.
  waiting_ = false;
  UIBase::OnDisable();
}

// Escape raises the close button's own event, so it takes the same path as a click, sound
// included. Repeats from a held key are not handled.
bool UIRanking::OnKey(const SDL_KeyboardEvent& key) {
  if (key.repeat || key.keysym.sym != SDLK_ESCAPE) return false;
  if (btnClose) btnClose->onClick.Raise();
  return true;
}

// Beyond the base panel's fields only the rows come from the template; the other widgets are found
// in Awake.
ENGINE_REGISTER_COMPONENT(UIRanking, t) {
  UIBase::PanelFields(t);
  t.Reference("rankingItems", &UIRanking::rankingItems);
}

}  // namespace reef
