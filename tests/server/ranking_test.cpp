// The stores' ranking against a plain sort, hidden and deleted players, and what survives a
// restart; for both stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "RankdTestSupport.h"
#include "server/RankIndex.h"
#include "server/SqliteStore.h"

namespace rankd::test {
namespace {

// Checks the order the stores keep: the longer time first, and among equal times whoever reached
// it first. These tests call the store directly, without HTTP or signatures, so they can choose
// times, ts values and ids freely. Expected rankings come from a small model and a plain sort, and
// restarts are played by dropping the handle and reopening the same data. The last tests leave the
// fixture to look at SQLite's files and at the in-memory index by itself.
class RankingTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    store_ = MakeStore(GetParam());
    if (!store_) GTEST_SKIP() << "redis-server is not installed";
  }
  // Looks the handle up on each call, so after a restart it gives the reopened store. A reference
  // kept from before the reset would dangle.
  RankStore& Store() { return *store_->store; }
  std::unique_ptr<StoreUnderTest> store_;
};

struct Expected {
  std::string id;
  std::string nick;
  std::uint32_t time = 0;
  std::size_t reachedAt = 0;  // index of the submission that first reached this time
};

// Submits a random stream with many equal times and returns each player's expected best.
std::map<std::string, Expected> SubmitRandomStream(RankStore& store, int players, int submissions,
                                                   std::uint32_t seed) {
  // The fixed seed gives both stores the same stream, and a failure comes back on the next run.
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> who(0, players - 1);
  std::uniform_int_distribution<std::uint32_t> time(0, 25);  // few values: many ties
  std::map<std::string, Expected> best;
  for (int i = 0; i < submissions; ++i) {
    const std::string id = "player-" + std::to_string(who(rng));
    const std::uint32_t t = time(rng);
    // The fourth field is the ts. It rises with i, so no submission in the stream is refused as a
    // replay.
    Submission s{id, "nick " + id + " @" + std::to_string(i), t, i + 1, 1000 + i};
    const SubmitOutcome o = store.Submit(s);
    Expected& e = best[id];
    // A player not seen before starts at 0, so a first time of 0 is no improvement. The name moves
    // only together with the time.
    const bool improves = t > e.time;
    EXPECT_EQ(o, improves ? SubmitOutcome::Improved : SubmitOutcome::Unchanged) << i;
    if (improves) e = Expected{id, s.nickName, t, static_cast<std::size_t>(i)};
  }
  // best[id] creates a row even for a player who has only sent 0. The store lists no such player,
  // so those rows go.
  std::erase_if(best, [](const auto& kv) { return kv.second.time == 0; });
  return best;
}

std::vector<Expected> PlainSort(const std::map<std::string, Expected>& best) {
  std::vector<Expected> v;
  for (const auto& [id, e] : best) v.push_back(e);
  // Two players never share a reachedAt, because each submission belongs to one of them. The order
  // is therefore complete, and it does not matter that std::sort is not stable.
  std::sort(v.begin(), v.end(), [](const Expected& a, const Expected& b) {
    if (a.time != b.time) return a.time > b.time;
    return a.reachedAt < b.reachedAt;
  });
  return v;
}

// Asks once as a stranger, who must get the top ten and an empty entry, and then once as each
// listed player. That checks the ranks beyond the tenth, which the list does not show.
void ExpectRankingMatches(RankStore& store, const std::vector<Expected>& sorted) {
  const auto view = store.Rank("nobody");
  ASSERT_TRUE(view);
  ASSERT_EQ(view->topTen.size(), std::min<std::size_t>(10, sorted.size()));
  for (std::size_t i = 0; i < view->topTen.size(); ++i) {
    EXPECT_EQ(view->topTen[i], (RankEntry{sorted[i].nick, sorted[i].time, i + 1, sorted[i].id})) << i;
  }
  EXPECT_EQ(view->mine, RankEntry{});
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const auto mine = store.Rank(sorted[i].id);
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->mine, (RankEntry{sorted[i].nick, sorted[i].time, i + 1, sorted[i].id})) << sorted[i].id;
  }
}

// At least 801 players share 25 possible times, so some time is held by 33 or more and the tie
// rule decides most of the order.
TEST_P(RankingTest, MatchesAPlainSortWithManyTies) {
  const auto best = SubmitRandomStream(Store(), 1000, 2500, 7);
  const auto sorted = PlainSort(best);
  ASSERT_GT(sorted.size(), 800u);
  ExpectRankingMatches(Store(), sorted);
  EXPECT_EQ(Store().PlayerCount(), sorted.size());

  // The export lists the same order, and a restart rebuilds the same ranking.
  const auto exported = Store().Export();
  ASSERT_EQ(exported.size(), sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(exported[i].userId, sorted[i].id);
  // The old handle must be gone before the new one opens, so that the ranking can only come from
  // what was stored.
  store_->store.reset();
  store_->store = store_->Reopen();
  ExpectRankingMatches(Store(), sorted);
}

// Follows two players through ties. B's second 30 is Unchanged, so it keeps both its place and its
// first name, not "B2". The ts stays 0 throughout, and repeating it is not taken as a replay.
TEST_P(RankingTest, EqualTimeKeepsWhoReachedItFirst) {
  EXPECT_EQ(Store().Submit({"b", "B", 30, 0, 1}), SubmitOutcome::Improved);
  EXPECT_EQ(Store().Submit({"a", "A", 30, 0, 2}), SubmitOutcome::Improved);
  EXPECT_EQ(Store().Submit({"b", "B2", 30, 0, 3}), SubmitOutcome::Unchanged);
  auto v = Store().Rank("a");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->topTen, (std::vector<RankEntry>{{"B", 30, 1, "b"}, {"A", 30, 2, "a"}}));
  // Improving and then coming back to a tie is a new first reach.
  EXPECT_EQ(Store().Submit({"b", "B", 31, 0, 4}), SubmitOutcome::Improved);
  EXPECT_EQ(Store().Submit({"a", "A", 31, 0, 5}), SubmitOutcome::Improved);
  v = Store().Rank("a");
  EXPECT_EQ(v->topTen, (std::vector<RankEntry>{{"B", 31, 1, "b"}, {"A", 31, 2, "a"}}));
  // Zero is no entry.
  EXPECT_EQ(Store().Submit({"z", "Z", 0, 0, 6}), SubmitOutcome::Unchanged);
  EXPECT_EQ(Store().Rank("z")->mine, RankEntry{});
}

// Hiding takes a player out of the list and closes the gap: with p5 hidden, p4 leads and p1 moves
// from fifth to fourth. The player count still includes p5. Deleting does lower it, and a return
// with time 1 ranks fifth, behind p1's 10.
TEST_P(RankingTest, HiddenPlayersAreKeptButNeverListed) {
  for (std::uint32_t i = 1; i <= 5; ++i) {
    Store().Submit({"p" + std::to_string(i), "P" + std::to_string(i), 10 * i, 0, i});
  }
  ASSERT_TRUE(Store().SetHidden("p5", true));
  EXPECT_FALSE(Store().SetHidden("nobody", true));
  auto v = Store().Rank("p5");
  EXPECT_EQ(v->topTen.front(), (RankEntry{"P4", 40, 1, "p4"}));
  EXPECT_EQ(v->topTen.size(), 4u);
  EXPECT_EQ(v->mine, RankEntry{});
  EXPECT_EQ(Store().Rank("p1")->mine.rank, 4u);
  EXPECT_EQ(Store().PlayerCount(), 5u);
  // A hidden player's better time is still kept, and shows once unhidden.
  EXPECT_EQ(Store().Submit({"p5", "P5", 99, 0, 10}), SubmitOutcome::Improved);
  EXPECT_EQ(Store().Rank("p1")->topTen.size(), 4u);
  ASSERT_TRUE(Store().SetHidden("p5", false));
  EXPECT_EQ(Store().Rank("p5")->mine, (RankEntry{"P5", 99, 1, "p5"}));

  ASSERT_TRUE(Store().Delete("p5"));
  EXPECT_FALSE(Store().Delete("p5"));
  EXPECT_EQ(Store().Rank("p5")->mine, RankEntry{});
  EXPECT_EQ(Store().PlayerCount(), 4u);
  // A deleted player starts afresh.
  EXPECT_EQ(Store().Submit({"p5", "P5", 1, 0, 11}), SubmitOutcome::Improved);
  EXPECT_EQ(Store().Rank("p5")->mine.rank, 5u);
  // Returns the number of players it rebuilt, wrapped in an optional that is empty on failure.
  const auto n = Store().Rebuild();
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 5u);
}

// The 40 at ts 1500 does not improve the 50 but is still the last ts, so after the deletion 1500
// is refused as well as 1000. The refusal must survive a restart and a rebuild. At 1501 even a
// time of 7 counts as Improved, since the old best is gone.
TEST_P(RankingTest, DeletingAPlayerKeepsItsLastTsAcrossRestarts) {
  ASSERT_EQ(Store().Submit({"d", "D", 50, 1000, 1}), SubmitOutcome::Improved);
  ASSERT_EQ(Store().Submit({"d", "D", 40, 1500, 2}), SubmitOutcome::Unchanged);
  ASSERT_TRUE(Store().Delete("d"));
  EXPECT_EQ(Store().Submit({"d", "D", 50, 1000, 3}), SubmitOutcome::Replayed);
  EXPECT_EQ(Store().Submit({"d", "D", 90, 1500, 3}), SubmitOutcome::Replayed);
  store_->store.reset();
  store_->store = store_->Reopen();
  EXPECT_EQ(Store().Submit({"d", "D", 90, 1500, 4}), SubmitOutcome::Replayed);
  EXPECT_EQ(Store().Rank("d")->mine, RankEntry{});
  EXPECT_EQ(Store().PlayerCount(), 0u);
  // A rebuild keeps the guard too; a newer body starts the player afresh.
  ASSERT_TRUE(Store().Rebuild());
  EXPECT_EQ(Store().Submit({"d", "D", 90, 1500, 5}), SubmitOutcome::Replayed);
  EXPECT_EQ(Store().Submit({"d", "D", 7, 1501, 6}), SubmitOutcome::Improved);
  EXPECT_EQ(Store().Rank("d")->mine, (RankEntry{"D", 7, 1, "d"}));
  // Deleted again, the newest ts is the one kept.
  ASSERT_TRUE(Store().Delete("d"));
  EXPECT_EQ(Store().Submit({"d", "D", 8, 1501, 7}), SubmitOutcome::Replayed);
}

TEST_P(RankingTest, AdminChangesFromAnotherHandleReachTheRunningOne) {
  Store().Submit({"p1", "P1", 10, 0, 1});
  Store().Submit({"p2", "P2", 20, 0, 2});
  auto admin = store_->Reopen();
  ASSERT_TRUE(admin->SetHidden("p2", true));
  // The SQLite store learns of another handle's changes by polling, and the test polls by hand
  // instead of waiting. For Redis the cast gives null and nothing needs to be done.
  if (auto* sqlite = dynamic_cast<SqliteStore*>(&Store())) sqlite->PollAdminEvents();
  EXPECT_EQ(Store().Rank("p1")->mine.rank, 1u);
  ASSERT_TRUE(admin->Delete("p1"));
  if (auto* sqlite = dynamic_cast<SqliteStore*>(&Store())) sqlite->PollAdminEvents();
  EXPECT_EQ(Store().Rank("p1")->mine, RankEntry{});
  EXPECT_TRUE(Store().Rank("p1")->topTen.empty());
}

// Eight threads write to the same ten players, so a lower time often arrives after a higher one
// and must not replace it. Thread 7 sends 701 to 740, above anything from the others, so it
// decides each player's best. For c0 the matching i are 3, 13, 23 and 33, which gives 733.
TEST_P(RankingTest, ConcurrentSubmissionsKeepEachPlayersBest) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 1; i <= 40; ++i) {
        const std::string id = "c" + std::to_string((t + i) % 10);
        Store().Submit({id, id, static_cast<std::uint32_t>(t * 100 + i), 0, i});
      }
    });
  }
  for (auto& th : threads) th.join();
  const auto all = Store().Export();
  ASSERT_EQ(all.size(), 10u);
  EXPECT_EQ(all.front().clearTime, 740u);
  for (const auto& p : all) {
    // Thread 7 sends each player its largest times, 7xx with the player's own residue.
    const int residue = std::stoi(p.userId.substr(1));
    int expected = 0;
    for (int i = 1; i <= 40; ++i) {
      if ((7 + i) % 10 == residue) expected = 700 + i;
    }
    EXPECT_EQ(p.clearTime, static_cast<std::uint32_t>(expected)) << p.userId;
  }
}

TEST_P(RankingTest, ImportedPlayersRankLikeSubmittedOnes) {
  std::vector<PlayerRecord> seed;
  for (std::uint32_t i = 0; i < 300; ++i) {
    // The reach order runs against the index, so ties come out in reverse: i9 with 991 ranks ahead
    // of i0 with 1000, both at time 1. Every fiftieth player is hidden.
    seed.push_back({"i" + std::to_string(i), "N" + std::to_string(i), i % 9 + 1, 1000 - i,
                    1'700'000'000'000 + i, i + 1, i % 50 == 0});
  }
  ASSERT_TRUE(Store().Import(seed));
  std::vector<PlayerRecord> expected = seed;
  std::sort(expected.begin(), expected.end(), [](const PlayerRecord& a, const PlayerRecord& b) {
    if (a.clearTime != b.clearTime) return a.clearTime > b.clearTime;
    return a.reachedSeq < b.reachedSeq;
  });
  const auto exported = Store().Export();
  ASSERT_EQ(exported.size(), expected.size());
  std::uint64_t rank = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(exported[i].userId, expected[i].userId);
    EXPECT_EQ(exported[i].nickName, expected[i].nickName);
    EXPECT_EQ(exported[i].hidden, expected[i].hidden);
    EXPECT_EQ(exported[i].reachedAtMs, expected[i].reachedAtMs);
    const auto mine = Store().Rank(expected[i].userId)->mine;
    // The export includes hidden players but they have rank 0. ++rank runs only for visible ones,
    // so a hidden player does not use up a number.
    EXPECT_EQ(mine.rank, expected[i].hidden ? 0 : ++rank) << expected[i].userId;
  }
  // A new best reached now comes after everyone who reached the same time before.
  ASSERT_EQ(Store().Submit({"late", "Late", 9, 0, 1}), SubmitOutcome::Improved);
  const auto tens = std::count_if(seed.begin(), seed.end(),
                                  [](const PlayerRecord& p) { return p.clearTime == 9 && !p.hidden; });
  // Nine is the longest time imported, so only its holders are ahead: 33 players, none of them
  // hidden, which puts the newcomer at 34.
  EXPECT_EQ(Store().Rank("late")->mine.rank, static_cast<std::uint64_t>(tens + 1));
  // The imported last "ts" guards against replays.
  EXPECT_EQ(Store().Submit({"i5", "N5", 99, 6, 1}), SubmitOutcome::Replayed);
  EXPECT_EQ(Store().Submit({"i5", "N5", 99, 7, 1}), SubmitOutcome::Improved);
}

INSTANTIATE_TEST_SUITE_P(Stores, RankingTest, testing::Values("sqlite", "redis"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

// The inner block closes the store before the file is opened directly. WAL mode is recorded in the
// database file, so a plain connection can see it. The reopened store must agree with the file
// again and still count the hidden players among its 200.
TEST(SqliteStoreTest, IndexAgreesWithDatabaseAndUsesWal) {
  ScratchDir dir;
  {
    SqliteStore store(dir / "rank.db");
    std::vector<PlayerRecord> seed;
    for (std::uint32_t i = 0; i < 200; ++i) {
      seed.push_back({"u" + std::to_string(i), "n", i % 7 + 1, i + 1, 0, 0, i % 13 == 0});
    }
    ASSERT_TRUE(store.Import(seed));
    EXPECT_EQ(store.Submit({"u1", "better", 50, 0, 1}), SubmitOutcome::Improved);
    EXPECT_TRUE(store.IndexAgreesWithDatabase());
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "rank.db").c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(raw);
  SqliteStore again(dir / "rank.db");
  EXPECT_TRUE(again.IndexAgreesWithDatabase());
  EXPECT_EQ(again.Rank("u1")->mine, (RankEntry{"better", 50, 1, "u1"}));
  EXPECT_EQ(again.PlayerCount(), 200u);
}

TEST(SqliteStoreTest, TheLogStaysBoundedUnderASteadyStreamOfCommits) {
  ScratchDir dir;
  SqliteOptions small;
  small.passiveCheckpointPages = 20;
  small.restartCheckpointPages = 60;
  SqliteStore store(dir / "rank.db", small);
  const std::string wal = dir / "rank.db-wal";
  std::uintmax_t largest = 0;
  // One submission at a time: a commit each, and never a pause for a checkpoint to catch up.
  for (int i = 0; i < 600; ++i) {
    // The time rises with every submission, so each one improves its player and has to be written.
    ASSERT_EQ(store.Submit({"p" + std::to_string(i % 50), "n", static_cast<std::uint32_t>(i + 1), 0, i}),
              SubmitOutcome::Improved);
    std::error_code ec;
    // If the size cannot be read, file_size returns the largest possible value, so a missing log
    // fails the upper bound instead of passing unnoticed.
    largest = std::max(largest, std::filesystem::file_size(wal, ec));
  }
  EXPECT_GT(largest, 20u * 4096) << "the run never needed a checkpoint";
  // The bound: the complete checkpoint's threshold plus the one commit that crossed it.
  EXPECT_LE(largest, (60u + 10u) * 4096 + 32);
  EXPECT_TRUE(store.IndexAgreesWithDatabase());
}

// A table that outgrows its buckets moves every player it holds while the writer keeps the
// readers out: one table of 10^6 players held every "101" for ~0.14 s. The index grows in parts.
TEST(RankIndexTest, GrowingMovesOnlyASmallPartOfThePlayersAtOnce) {
  // Tests the index without a store. Here players with time 0 are ranked like the others: of
  // 100,000 only the 10,000 hidden ones are missing from the ranking. The largest single rehash
  // may move at most 390 players.
  RankIndex index;
  constexpr std::uint32_t kPlayers = 100'000;
  for (std::uint32_t i = 0; i < kPlayers; ++i) {
    index.Put(PlayerRecord{"p" + std::to_string(i), "n", i % 97, i + 1, 0, 0, i % 10 == 0});
  }
  EXPECT_EQ(index.Size(), kPlayers);
  EXPECT_LE(index.LargestRehash(), kPlayers / 256);
  // Still one ranking across the parts: best time first, the first to reach it ahead.
  EXPECT_EQ(index.RankedSize(), kPlayers - kPlayers / 10);
  const auto ranked = index.Ranked();
  for (std::size_t i = 1; i < ranked.size(); ++i) {
    ASSERT_TRUE(ranked[i - 1]->clearTime > ranked[i]->clearTime ||
                (ranked[i - 1]->clearTime == ranked[i]->clearTime &&
                 ranked[i - 1]->reachedSeq < ranked[i]->reachedSeq));
  }
  // Ranks count from 1 and the vector from 0, hence the difference of one.
  EXPECT_EQ(index.RankOf(ranked[12345]->userId), 12346u);
  EXPECT_EQ(index.RankOf("p10"), 0u) << "hidden";
  // p96 is the leader: 96 is the longest time and p96 was the first to reach it. Removing it a
  // second time must report that nothing was there.
  EXPECT_TRUE(index.Remove("p96"));
  EXPECT_FALSE(index.Remove("p96"));
  EXPECT_EQ(index.Find("p96"), nullptr);
  EXPECT_EQ(index.Size(), kPlayers - 1);
}

TEST(SqliteStoreTest, UnopenablePathThrows) {
  ScratchDir dir;
  // SQLite creates a missing file but not a missing folder, so the open fails and the constructor
  // has to throw.
  EXPECT_THROW(SqliteStore(dir / "missing-folder/rank.db"), std::runtime_error);
}

}  // namespace
}  // namespace rankd::test
