// The menu, revive and level-up templates as the UI system registers them: every widget the
// panels look up by name is there, of the right kind, and the buttons are bound.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIProgressBar.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UISprite.h"
#include "tests/ui/ui_system_fixture.h"
#include "ui/FishDrag.h"
#include "ui/UILevelUp.h"
#include "ui/UIMenu.h"
#include "ui/UIRevive.h"
#include "framework/UICommand.h"

namespace {

using reef::eUICmd;
using reef::UICommand;

struct PanelTemplates : testing::Test {
  uitest::UISystemScene scene;
  void SetUp() override {
    scene.Boot();
    // The creation step of a template stored inactive runs at its first show.
    for (const char* name : {"_Menu", "_Revive", "_LevelUp"}) scene.ui->Command(UICommand(name, eUICmd::Show, 0, 0));
    scene.Frames(2);
  }
};

TEST_F(PanelTemplates, TheMenuFindsEveryWidgetOfItsTable) {
  auto* menu = scene.ui->GetComponent<reef::UIMenu>("_Menu");
  ASSERT_NE(menu, nullptr);
  const void* fields[] = {menu->_lbPoint,     menu->_rateUs,     menu->_ads,         menu->_lbTime,
                          menu->_lbLevel,     menu->_pbLevel,    menu->_spFishThumb, menu->_spPoint,
                          menu->_transPre,    menu->_finger,     menu->_psPoint,     menu->_spLvFish,
                          menu->_spLvPoint,   menu->_lbChallenge, menu->_lbGood,     menu->_lbExcellent,
                          menu->_lbGreat,     menu->_lbExp,      menu->_lbLastScore, menu->_lbBestScore,
                          menu->_chalProgress, menu->_lbCCText, menu->btnStart,     menu->btnRank,
                          menu->btnStore,     menu->btnOption,   menu->btnRate,      menu->btnAds};
  for (size_t i = 0; i < std::size(fields); ++i) EXPECT_NE(fields[i], nullptr) << "field " << i;
  // The label and the sprite named "Point" (and the label and bar named "Level") are two objects.
  EXPECT_NE(&menu->_lbPoint->GetGameObject(), &menu->_spPoint->GetGameObject());
  EXPECT_NE(&menu->_lbLevel->GetGameObject(), &menu->_pbLevel->GetGameObject());
  // Between runs nothing of the run shows: offers, near-miss labels, caption and finger wait hidden.
  for (engine::GameObject* o : {menu->_rateUs, menu->_ads, menu->_finger}) EXPECT_FALSE(o->ActiveSelf()) << o->Name();
  for (engine::UILabel* l : {menu->_lbGood, menu->_lbExcellent, menu->_lbGreat, menu->_lbCCText})
    EXPECT_FALSE(l->GetGameObject().ActiveSelf()) << l->GetGameObject().Name();
  EXPECT_FLOAT_EQ(menu->_lbTime->Alpha(), 0);
}

// Between runs, held either way: the menu's buttons (the Watch buttons and the offer among them)
// stand apart, inside the screen, and the score box reads at a legible size.
TEST_F(PanelTemplates, TheMenusButtonsStandApartAndItsScoresReadInBothOrientations) {
  auto* menu = scene.ui->GetComponent<reef::UIMenu>("_Menu");
  ASSERT_NE(menu, nullptr);
  engine::GameObject& go = menu->GetGameObject();
  auto widget = [&](const char* path) {
    engine::Transform* t = go.GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    if (t) t->GetGameObject().SetActive(true);  // the offers and Watch buttons only show now and then
    return t ? t->GetGameObject().GetComponent<engine::UIWidget>() : nullptr;
  };
  const char* buttons[] = {"Prepare/Start", "Prepare/Rank", "Prepare/Store", "Prepare/WatchLast", "Prepare/WatchBest",
                           "Prepare/Ads", "Prepare/Rate", "Prepare/Corner/Option"};
  for (engine::Vector2 screen : {engine::Vector2{720, 1280}, engine::Vector2{1280, 720}}) {
    SCOPED_TRACE(screen.x);
    scene.root->SetScreenSize(screen);
    scene.Frames(2);
    const engine::Vector2 reference = screen / scene.root->Scale();
    std::vector<std::pair<const char*, engine::Rect>> rects;
    for (const char* path : buttons)
      if (engine::UIWidget* w = widget(path)) rects.emplace_back(path, w->WorldRect());
    constexpr float kGap = 8;  // reference units between two buttons
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const engine::Rect& a = rects[i].second;
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= reference.x && a.y + a.height <= reference.y) << rects[i].first;
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        if (std::string_view(rects[i].first) == "Prepare/Ads" && std::string_view(rects[j].first) == "Prepare/Rate")
          continue;  // one offer or the other, in the same place
        const engine::Rect& b = rects[j].second;
        const bool apart = a.x + a.width + kGap <= b.x || b.x + b.width + kGap <= a.x || a.y + a.height + kGap <= b.y ||
                           b.y + b.height + kGap <= a.y;
        EXPECT_TRUE(apart) << rects[i].first << " crowds " << rects[j].first;
      }
    }
    for (engine::UILabel* score : {menu->_lbLastScore, menu->_lbBestScore})
      EXPECT_GE(static_cast<float>(score->FontSize()) * scene.root->Scale(), 20.0f) << "pixels of the score's text";
  }
}

TEST_F(PanelTemplates, TheReviveAndLevelUpPanelsFindTheirWidgets) {
  auto* revive = scene.ui->GetComponent<reef::UIRevive>("_Revive");
  ASSERT_NE(revive, nullptr);
  EXPECT_NE(revive->_lbTime, nullptr);
  EXPECT_NE(revive->_spTime, nullptr);
  EXPECT_NE(revive->_back, nullptr);
  EXPECT_EQ(revive->_spTime->Type(), engine::UISpriteType::Filled);
  ASSERT_NE(revive->button, nullptr);
  EXPECT_FALSE(revive->button->ActiveSelf()) << "the offer waits hidden until it is made";
  EXPECT_NE(revive->btnRevive, nullptr);
  EXPECT_NE(revive->btnSkip, nullptr);
  EXPECT_FALSE(revive->OpenPause()) << "its waits run on the game clock";

  auto* levelUp = scene.ui->GetComponent<reef::UILevelUp>("_LevelUp");
  ASSERT_NE(levelUp, nullptr);
  EXPECT_NE(levelUp->lbFishName, nullptr);
  EXPECT_NE(levelUp->lbRewardPoint, nullptr);
  EXPECT_NE(levelUp->btnClose, nullptr);
  EXPECT_NE(levelUp->btnOK, nullptr);
  ASSERT_NE(levelUp->randomFx, nullptr);
  EXPECT_NE(levelUp->randomFx->GetGameObject().GetComponentInChildren<engine::ParticleSystem>(true), nullptr);
  EXPECT_NE(levelUp->GetGameObject().GetComponentInChildren<reef::FishDrag>(true), nullptr);
}

}  // namespace
