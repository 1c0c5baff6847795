// Stopping the HTTP layer while the store still owes a reply: a reply that comes while the
// server drains reaches its client; one that comes after the I/O threads have gone must find a
// transport that waited for it, not freed memory (the sanitizers watch this test).
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "RankdTestSupport.h"
#include "StubStore.h"
#include "engine/core/Log.h"

namespace rankd::test {
namespace {

// Keeps each submission's callback until the test answers it.
class OwingStore final : public StubStore {
 public:
  void SubmitAsync(Submission, SubmitDone done) override {
    std::lock_guard lock(mu_);
    owed_.push_back(std::move(done));
  }
  std::size_t Owed() {
    std::lock_guard lock(mu_);
    return owed_.size();
  }
  void AnswerAll() {
    std::vector<SubmitDone> owed;
    {
      std::lock_guard lock(mu_);
      owed.swap(owed_);
    }
    for (auto& done : owed) done(SubmitOutcome::Improved, 0);
  }

 private:
  std::mutex mu_;
  std::vector<SubmitDone> owed_;
};

struct CaptureLog {
  CaptureLog() { engine::Log::StartCapture(); }
  ~CaptureLog() { engine::Log::StopCapture(); }
};

TEST(HttpStop, RepliesOwedByTheStoreAtStopAreWaitedFor) {
  InitCrypto();
  struct Case {
    const char* name;
    bool afterTheIoThreads;  // answer once Run has returned, while the server is being destroyed
    int clientStatus;        // 0: the connection is cut without a reply
  };
  const Case cases[] = {
      {"answered while draining", false, 200},
      {"answered after the I/O threads ended", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureLog log;
    OwingStore store;
    RankService service(store, ServiceOptions{});
    HttpOptions options = TestHttpOptions();
    options.requestSeconds = 1;  // the drain lasts a second longer
    auto http = std::make_unique<HttpServer>(&service, options);
    const int port = http->Bind();
    ASSERT_GT(port, 0);
    std::thread io([&] { http->Run(); });

    const KeyPair k = GenerateKeyPair();
    HttpResult reply;
    std::thread client([&] { reply = Post(port, SubmitBody(k, "Late", 10, NowMillis())); });
    const bool owed = Eventually([&] { return store.Owed() == 1; });
    http->Stop();
    if (!c.afterTheIoThreads) {
      store.AnswerAll();
      io.join();
    } else {
      io.join();  // the drain ran out with the reply still owed
      std::thread destroy([&] { http.reset(); });
      // The destructor says it waits, then the store answers into the stopped transport.
      EXPECT_TRUE(Eventually([] { return engine::Log::CapturedContains("waiting for the store to answer 1 request"); }));
      store.AnswerAll();
      destroy.join();
    }
    client.join();
    ASSERT_TRUE(owed) << "the submission never reached the store";
    EXPECT_EQ(reply.status, c.clientStatus);
    EXPECT_TRUE(service.WaitIdle(std::chrono::milliseconds(0)));
  }
}

}  // namespace
}  // namespace rankd::test
