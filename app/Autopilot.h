#pragma once
// Autopilot: a player bot for `reefdash --autopilot N`. It plays N runs through the interface a
// player uses: synthetic pointer events on the shown buttons (start, revive or skip, level-up OK,
// the store, ranking and settings now and then, the ads' close buttons), Escape to leave a panel,
// and drags to steer, aimed by CoursePilot. Who steers: the bot (it reads the course's volumes),
// a human model (it steers from what the game camera shows, after a reaction time, with a
// finger's aim and speed) or nobody (idle). Every frame of a run it measures the picture
// (RunSight). After every run it logs the run and checks the profile's invariants; after the
// last it logs the summary and asks the engine to quit.
#include <cstdint>
#include <deque>
#include <unordered_set>
#include <random>
#include <string>
#include <vector>

#include "app/CoursePilot.h"
#include "app/RunSight.h"
#include "engine/core/Event.h"
#include "engine/input/InputInjector.h"
#include "game/eGameState.h"

namespace engine {
class Engine;
class GameObject;
class UIButton;
}  // namespace engine

namespace reef::app {

class Autopilot {
 public:
  static constexpr int kGiveUpAfter = 180;  // three minutes a run
  struct Config {
    int runs = 20;
    std::uint32_t seed = 1;
    // Seconds of a run after which the bot lets go of the fish (0: it plays each run out). It
    // outlasts the course's variety by far; this keeps sessions (demo, soak, tests) bounded.
    int giveUpAfter = kGiveUpAfter;
    enum class Player { Bot, Human, Idle };
    Player player = Player::Bot;
    float reaction = 0.25f;  // the human model's: seconds from seeing to moving
  };
  // "bot", "human", "idle"; false for another name.
  static bool ParsePlayer(const std::string& name, Config::Player& out);
  // Acts at the start of every frame of `engine` (its poll step) from now on.
  Autopilot(engine::Engine& engine, Config config);
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // The real time one whole frame took (the driver measures it); frames before the first menu
  // (loading) are not counted.
  void FrameTook(double seconds);

  // While held the bot keeps its hands off (the tour's own pictures).
  void SetHold(bool hold) { hold_ = hold; }

  bool Done() const { return done_; }
  // The bot's hand on the engine's input; whoever else acts for the player uses the same one.
  engine::InputInjector& Input() { return input_; }
  // 0 when every run kept the invariants, 1 when one failed.
  int ExitCode() const { return failed_ ? 1 : 0; }
  const std::vector<int>& RunSeconds() const { return runSeconds_; }
  // Deaths by an obstacle, and those whose obstacle was not in sight for the reaction time.
  int ObstacleDeaths() const { return obstacleDeaths_; }
  int UnfairDeaths() const { return unfairDeaths_; }
  // The picture over the whole session.
  const RunSight::Totals& Sight() const { return sessionSight_; }
  const RunSight::Contrast& LowestContrast() const { return lowestContrast_; }
  // Measurements of the obstacles' contrast ahead over the session, by fog mood.
  const RunSight::ContrastTally& ContrastShares() const { return contrast_; }
  double LongestFrameMs() const { return longestFrame_ * 1000.0; }

 private:
  void Tick();
  void OnStateChange(eGameState from, eGameState to);
  void Menu();
  void Revive();
  void StartVisit(int panel);
  void Visit();
  void Shop(engine::GameObject& store);
  void Steer();
  void Look();
  // How far off the human model's finger lands on a new aim for `move` (nothing while an aim
  // holds).
  engine::Vector3 AimError(engine::Vector3 move);
  void Drag(engine::Vector3 target, engine::Vector3 heading, int maxPixels);
  void JudgeDeath();
  void Fail(const std::string& why);
  void CountNearMisses();
  void EndRun();
  void CheckInvariants();
  void Finish();

  // Input a player makes.
  bool ClickWhenReady(engine::UIButton* button);
  void Click(engine::UIButton& button);
  void ReleaseFinger();

  engine::Engine& engine_;
  Config config_;
  std::mt19937 random_;
  std::mt19937 hand_;  // the human model's own: its aim (never the interface's choices or the game's)
  CoursePilot pilot_;
  RunSight sight_;
  RunSight::Totals sessionSight_;
  RunSight::Contrast lowestContrast_;
  RunSight::ContrastTally contrast_;
  int obstacleLayer_ = -1;
  std::unordered_set<const engine::GameObject*> seen_;  // the human model's: obstacles it knows of
  struct Intent {
    double at;  // game time it decided
    engine::Vector3 move;
  };
  std::deque<Intent> intents_;  // moves decided, not yet made
  engine::Vector3 pendingMove_{};  // their sum
  double aimErrorUntil_ = 0;
  int obstacleDeaths_ = 0, unfairDeaths_ = 0;
  std::string hitSeen_;  // how long the hit obstacle was in sight, for the run's line
  engine::Subscription tick_;

  long long frames_ = 0;     // frames since the bot was made (the game's first frame is its first)
  long long preparedAt_ = 0, readyAt_ = 0;  // the first frame in the menu; the first its start button answers
  bool loaded_ = false;
  bool hold_ = false;
  bool done_ = false;
  bool failed_ = false;
  eGameState lastState_ = eGameState::None;
  double now_ = 0, stateSince_ = 0;

  // The run being played.
  bool inRun_ = false;
  bool runEnded_ = false;  // ended, not yet checked in the menu
  int runTime_ = 0;
  int runPoints_ = 0;
  int nearMisses_ = 0;
  std::string hit_;
  std::string opening_;  // the first course area the run met
  bool reviveThisTime_ = false;
  bool labelShown_[3] = {};

  // The session.
  std::vector<int> runSeconds_;
  int maxLastScore_ = 0;
  double longestFrame_ = 0;
  double lastProgress_ = 0;  // the last click, key or change of state (a stuck game shows as none)

  // A visit to a panel from the menu (-1: none), and what the bot has seen of the store.
  int visiting_ = -1;
  bool visitDecided_ = false;  // whether to look at a panel before the next run
  int visitPick_ = -1;         // the panel to look at before the next run (-1: none)
  int visitsDone_ = 0;
  bool visitOpen_ = false;     // the panel came up
  double visitUntil_ = 0;      // then: when to leave it
  double leaveAt_ = 0;         // when the last attempt to leave was made (0: none yet)
  bool leaveByKey_ = false;    // Escape first rather than the close button
  int browseSteps_ = 0;        // the store: carousel steps still to look at
  bool shopped_ = false;       // the store: bought or decided not to this visit
  long long randomPrice_ = -1; // the store: the random fish's price last seen (-1: never looked)
  bool collectionFull_ = false;

  // The pending click: which button and when the hand gets there.
  const engine::UIButton* pending_ = nullptr;
  double clickAt_ = 0;

  // The hand on the engine's input (the tour's clicks go through it too), and the steering
  // finger (window pixels).
  engine::InputInjector input_;
  bool fingerDown_ = false;
  int fingerX_ = 0, fingerY_ = 0;
  float carryX_ = 0, carryY_ = 0;
  std::vector<engine::GameObject*> areas_;
};

}  // namespace reef::app
