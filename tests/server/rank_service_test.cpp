// The service without HTTP: where each request is counted, and what a failure inside a
// handler turns into.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "RankdTestSupport.h"
#include "StubStore.h"

namespace rankd::test {
namespace {

// A store whose reads fail as a bug would: by throwing.
class ThrowingStore final : public StubStore {
 public:
  std::optional<RankView> Rank(const std::string&) override { throw std::runtime_error("index broken"); }
};

// A store that answers submissions from a thread of its own, as the real stores' writers do.
class ThreadedStore final : public StubStore {
 public:
  ~ThreadedStore() override {
    for (std::thread& t : threads_) t.join();
  }
  void SubmitAsync(Submission, SubmitDone done) override {
    threads_.emplace_back([done = std::move(done)] { done(SubmitOutcome::Improved, 0); });
  }

 private:
  std::vector<std::thread> threads_;
};

// Handle's caller may destroy the service as soon as the reply is back: the store's thread
// must be done with it by then (AddressSanitizer sees the freed service otherwise).
TEST(RankService, AServiceMayGoAsSoonAsHandleHasReturned) {
  InitCrypto();
  ThreadedStore store;
  const KeyPair k = GenerateKeyPair();
  for (int i = 0; i < 300; ++i) {
    auto service = std::make_unique<RankService>(store, ServiceOptions{});
    ASSERT_EQ(service->Handle(SubmitBody(k, "n", 5, NowMillis() + i), "127.0.0.1").status, 200);
    service.reset();
  }
}

// An exception thrown by the store must not leave Handle: it becomes a 500 reply with a fixed
// text, so "index broken" does not reach the client.
TEST(RankService, AFailureInsideAHandlerIsAnsweredAndCountedLikeARefusal) {
  InitCrypto();
  ThrowingStore store;
  RankService service(store, ServiceOptions{});
  const KeyPair k = GenerateKeyPair();
  const Reply r = service.Handle(RankBodyFor(k.UserId()), "127.0.0.1");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, R"({"result":0,"error":"internal error"})");
  // The false asks for the requests that did not succeed; the failure counts there under its own
  // command and also by its reason.
  EXPECT_EQ(service.GetMetrics().Requests(Command::Rank, false), 1u);
  EXPECT_EQ(service.GetMetrics().Rejections(Rejection::InternalError), 1u);
  // The service goes on answering.
  EXPECT_EQ(service.Handle(SubmitBody(k, "n", 5, NowMillis()), "127.0.0.1").status, 200);
  // Submitting does not touch the throwing Rank, so the same service succeeds here after its
  // earlier failure.
  EXPECT_EQ(service.GetMetrics().Requests(Command::Submit, true), 1u);
}

// A refused request counts for the command its body named, even if another field was at fault. An
// unknown command and a body that cannot be parsed both go to Other.
TEST(RankService, RefusalsAreCountedUnderTheCommandTheyCarried) {
  InitCrypto();
  auto store = MakeStore("sqlite");
  RankService service(*store->store, ServiceOptions{});
  const KeyPair k = GenerateKeyPair();
  struct Case {
    std::string body;
    Command counted;
    Rejection why;
  };
  const std::vector<Case> cases{
      {SubmitBody(k, std::string(3, ' '), 5, NowMillis()), Command::Submit, Rejection::BadNickName},
      {RequestBody({{"CMD", "101"}, {"userId", "x"}}), Command::Rank, Rejection::BadUserId},
      {RequestBody({{"CMD", "999"}, {"userId", k.UserId()}}), Command::Other, Rejection::UnknownCommand},
      {"{", Command::Other, Rejection::MalformedJson},
  };
  for (const Case& c : cases) {
    const Metrics& m = service.GetMetrics();
    // One service runs all the rows and its counters keep growing: Other stands at 0 before the
    // third row and at 1 before the fourth. Hence the check on the difference, not on a fixed
    // number.
    const auto before = m.Requests(c.counted, false);
    EXPECT_EQ(service.Handle(c.body, "a").rejection, c.why) << c.body;
    EXPECT_EQ(m.Requests(c.counted, false), before + 1) << c.body;
  }
}

}  // namespace
}  // namespace rankd::test
