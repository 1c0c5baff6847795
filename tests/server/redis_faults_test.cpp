// Redis refusing scripts in the middle of pipelined batches (its script cache flushed, its memory
// limit reached) while submissions stream in: every answer must be the answer to its own
// request, so that no best is acknowledged without being stored and no new player is told its
// ts was used.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

#include "RankdTestSupport.h"

namespace rankd::test {
namespace {

TEST(RedisFaults, EveryReplyOfAPipelinedBatchGoesToItsOwnRequest) {
  auto s = MakeStore("redis");
  if (!s) GTEST_SKIP() << "redis-server is not installed";
  RankStore& store = *s->store;

  std::atomic<bool> done{false};
  std::atomic<int> faults{0};
  std::thread saboteur([&] {
    const timeval wait{2, 0};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", s->redis->Port(), wait);
    ASSERT_TRUE(c && !c->err);
    auto run = [&](const char* cmd) {
      if (auto* r = static_cast<redisReply*>(redisCommand(c, cmd))) freeReplyObject(r);
    };
    while (!done) {
      run("SCRIPT FLUSH");
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      run("CONFIG SET maxmemory 1");
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      run("CONFIG SET maxmemory 0");
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      ++faults;
    }
    redisFree(c);
  });

  struct Sent {
    Submission s;
    bool replay;
  };
  std::map<std::string, std::uint32_t> acknowledged;  // user -> best acknowledged
  std::vector<Submission> accepted;                   // bodies already taken, sent again below
  int wrongReplays = 0, wrongUnchanged = 0, acceptedReplays = 0, failed = 0;
  const std::int64_t now = NowMillis();
  // At least 40 bursts, and on until the faults have come round a good many times.
  for (int burst = 0; burst < 40 || (faults < 20 && burst < 4000); ++burst) {
    std::vector<Sent> sent;
    for (int i = 0; i < 100; ++i) {
      const int n = burst * 100 + i;
      sent.push_back({Submission{"user-" + std::to_string(n), "n", static_cast<std::uint32_t>(10 + n % 500),
                                 now + n, now},
                      false});
    }
    for (std::size_t i = 0; i < accepted.size() && i < 20; ++i) {
      Submission again = accepted[accepted.size() - 1 - i];
      again.clearTime += 1000;  // better, but its ts is spent
      sent.push_back({again, true});
    }
    std::vector<std::promise<SubmitOutcome>> outcomes(sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      store.SubmitAsync(sent[i].s, [&outcomes, i](SubmitOutcome o, std::int64_t) { outcomes[i].set_value(o); });
    }
    for (std::size_t i = 0; i < sent.size(); ++i) {
      const SubmitOutcome o = outcomes[i].get_future().get();
      const Sent& x = sent[i];
      if (o == SubmitOutcome::Failed) {
        ++failed;
      } else if (x.replay) {
        if (o != SubmitOutcome::Replayed) ++acceptedReplays;
      } else if (o == SubmitOutcome::Replayed) {
        ++wrongReplays;
      } else if (o == SubmitOutcome::Unchanged) {
        ++wrongUnchanged;  // a fresh player's first time is always an improvement
      } else if (o == SubmitOutcome::Improved) {
        acknowledged[x.s.userId] = x.s.clearTime;
        accepted.push_back(x.s);
      }
    }
  }
  done = true;
  saboteur.join();

  EXPECT_GE(faults.load(), 20);
  EXPECT_GT(acknowledged.size(), 100u);
  EXPECT_EQ(wrongReplays, 0) << "new players told their ts was used";
  EXPECT_EQ(wrongUnchanged, 0) << "new players' bests answered as not improving";
  EXPECT_EQ(acceptedReplays, 0) << "replays answered as accepted";
  int missing = 0;
  std::map<std::string, std::uint32_t> stored;
  for (const PlayerRecord& p : store.Export()) stored[p.userId] = p.clearTime;
  for (const auto& [user, best] : acknowledged) {
    if (stored.count(user) == 0 || stored[user] < best) ++missing;
  }
  EXPECT_EQ(missing, 0) << "acknowledged bests that were never stored";
  RecordProperty("failed", failed);
}

}  // namespace
}  // namespace rankd::test
