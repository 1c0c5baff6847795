// The asynchronous HTTP client against a local server that misbehaves on purpose: completions
// and watches run off the calling thread, errors end the fetch, the reply cap holds, connections
// are reused, and shutting down aborts what is in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TestServers.h"
#include "engine/net/HttpClient.h"
#include "tests/support/FreePort.h"

namespace {

using Mode = onlinetest::MisbehavingServer::Mode;
using namespace std::chrono_literals;

// The completion fills the plain fields on the client's thread and sets done last, so the test may
// read them only after done reads true. The completion holds a reference to this object, which
// therefore has to outlive the fetch.
struct Outcome {
  std::atomic<bool> done{false};
  long status = 0;
  std::string body;
  std::string error;
  std::thread::id thread;
};

// Begins a POST and records its outcome from the completion.
std::shared_ptr<engine::HttpRequest> Post(engine::HttpClient& client, const std::string& url, Outcome& out,
                                          std::string body = R"({"CMD":"101"})") {
  auto request = client.CreateRequest(url);
  // A refused URL yields no request and so no completion: done stays false, and a caller waiting
  // on it runs into its time limit.
  if (!request) return nullptr;
  request->SetMethod("POST");
  request->SetContentType("application/json; charset=utf-8");
  request->SetBody(std::move(body));
  // Failure arrives by exception: EndGetResponse either returns the response or throws the
  // HttpError that ended the fetch. After a throw, status stays 0 and body stays empty, so a test
  // tells the two outcomes apart by error.
  const bool begun = client.BeginGetResponse(request, [&out](engine::HttpAsyncResult& result) {
    out.thread = std::this_thread::get_id();
    try {
      engine::HttpResponse r = result.EndGetResponse();
      out.status = r.status;
      out.body = std::move(r.body);
    } catch (const engine::HttpError& e) {
      out.error = e.what();
    }
    // The release store pairs with the acquire load in WaitFor. Whoever sees true also sees the
    // thread, status, body and error written above, so this must remain the last write.
    out.done.store(true, std::memory_order_release);
  });
  // A fatal ASSERT cannot be used here because the function returns a value. A refused start is
  // recorded as a failure, and the test goes on.
  EXPECT_TRUE(begun);
  return request;
}

// Polls every 2 ms and gives up at the limit, so a completion that is lost fails the test instead
// of hanging it. The steady clock keeps the limit independent of changes to the system time.
bool WaitFor(const std::atomic<bool>& flag, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!flag.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(2ms);
  // The flag is read once more after the loop, so a completion that lands during the last sleep
  // still counts.
  return flag.load(std::memory_order_acquire);
}

TEST(HttpClient, AnsweredRequestsReuseOneConnectionAndCompleteOnTheWorker) {
  onlinetest::MisbehavingServer server(Mode::Json);
  engine::HttpClient client;
  // Each round waits for its completion before the next begins, so the three requests do not
  // overlap and a single connection can carry them all. Overlapping requests could not be held to
  // the connection count below.
  for (int i = 0; i < 3; ++i) {
    Outcome out;
    Post(client, server.Url(), out, "{\"n\":\"" + std::to_string(i) + "\"}");
    ASSERT_TRUE(WaitFor(out.done));
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(out.body, R"({"result":1})");
    EXPECT_NE(out.thread, std::this_thread::get_id());
    EXPECT_EQ(server.LastBody(), "{\"n\":\"" + std::to_string(i) + "\"}");
  }
  EXPECT_EQ(server.Requests(), 3);
  EXPECT_EQ(server.Connections(), 1);
  // This follows the last done flag without a further wait, so it expects a request to have left
  // the count by the time its completion has reported.
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClient, FailuresEndTheFetchWithAnError) {
  struct Case {
    Mode mode;
    const char* expected;  // part of the error message
  } cases[] = {
      {Mode::Status500, "(500)"},
      {Mode::Reset, ""},
      {Mode::Huge, "larger than 1048576 bytes"},
  };
  // Every case gets its own server and client, so a connection broken by one mode cannot influence
  // the next.
  for (const Case& c : cases) {
    onlinetest::MisbehavingServer server(c.mode);
    engine::HttpClient client;
    Outcome out;
    Post(client, server.Url(), out);
    ASSERT_TRUE(WaitFor(out.done)) << static_cast<int>(c.mode);
    EXPECT_NE(out.error, "") << static_cast<int>(c.mode);
    EXPECT_NE(out.error.find(c.expected), std::string::npos) << out.error;
    // The bound 1u << 20 is 1048576, the same number the Huge case expects in its message. A
    // failed fetch hands over no partial body either, since the exception skips the assignment in
    // Post.
    EXPECT_LE(out.body.size(), 1u << 20);
  }
  // Nothing listening.
  engine::HttpClient client;
  Outcome out;
  Post(client, "http://127.0.0.1:" + std::to_string(reef::test::FreePort()) + "/x", out);
  ASSERT_TRUE(WaitFor(out.done));
  EXPECT_NE(out.error, "");
}

TEST(HttpClient, OnlyAbsoluteHttpAndHttpsUrlsMakeRequests) {
  engine::HttpClient client;
  // Refusal shows at creation, as a null request, before anything is begun. The list mixes text
  // without a scheme, other schemes, a scheme without a host and a bare path.
  for (const char* bad : {"", "not a url", "ftp://127.0.0.1/x", "file:///etc/passwd", "http://", "/reefDash/x",
                          "javascript:alert(1)"})
    EXPECT_EQ(client.CreateRequest(bad), nullptr) << bad;
  // Only the form of the URL is judged here. The test does not begin these two requests, so it
  // does not matter whether anything answers at either address.
  EXPECT_NE(client.CreateRequest("http://127.0.0.1:1/reefDash/reefDash.php"), nullptr);
  EXPECT_NE(client.CreateRequest("https://rank.example.com/reefDash/reefDash.php"), nullptr);
}

TEST(HttpClient, TheWatchFiresOnASilentServerAndItsAbortEndsTheFetch) {
  onlinetest::MisbehavingServer server(Mode::Silent);
  engine::HttpClient client;
  Outcome out;
  auto request = Post(client, server.Url(), out);
  // Minus one means the watch was not called, 0 that it was told false and 1 that it was told the
  // time ran out.
  std::atomic<int> watched{-1};
  client.RegisterTimeout(request, 150ms, [&](bool timedOut) {
    watched.store(timedOut ? 1 : 0);
    if (timedOut) request->Abort();
  });
  // Waiting for done covers the watch as well: its callback stores watched before it calls Abort,
  // and on a silent server it is the abort that ends the fetch.
  ASSERT_TRUE(WaitFor(out.done));
  EXPECT_EQ(watched.load(), 1);
  EXPECT_EQ(out.error, engine::HttpClient::kAbortedMessage);
}

TEST(HttpClient, TheWatchIsToldFalseWhenTheFetchEndsFirst) {
  onlinetest::MisbehavingServer server(Mode::Json);
  engine::HttpClient client;
  Outcome out;
  auto request = Post(client, server.Url(), out);
  std::atomic<int> watched{-1};
  // The completion and the watch are separate callbacks with no order assumed between them, so the
  // test waits for each with its own flag.
  std::atomic<bool> told{false};
  // A watch far longer than a loopback exchange can take, however loaded the machine.
  client.RegisterTimeout(request, 120s, [&](bool timedOut) {
    watched.store(timedOut ? 1 : 0);
    told.store(true);
  });
  ASSERT_TRUE(WaitFor(out.done));
  ASSERT_TRUE(WaitFor(told));
  EXPECT_EQ(watched.load(), 0);
  // A watch registered after the end is told at once.
  std::atomic<bool> late{false};
  // The value is stored inverted: had the watch been told true, late would stay false and the wait
  // below would fail.
  client.RegisterTimeout(request, 120s, [&](bool timedOut) { late.store(!timedOut); });
  EXPECT_TRUE(WaitFor(late));
}

TEST(HttpClient, ATricklingReplyIsAbortedByItsWatch) {
  onlinetest::MisbehavingServer server(Mode::Trickle);
  engine::HttpClient client;
  Outcome out;
  auto request = Post(client, server.Url(), out);
  // The watch counts from its registration, so data that keeps arriving does not put it off. The
  // lambda holds its own shared pointer, which keeps the request alive for as long as the callback
  // exists.
  client.RegisterTimeout(request, 300ms, [request](bool timedOut) {
    if (timedOut) request->Abort();
  });
  ASSERT_TRUE(WaitFor(out.done));
  EXPECT_EQ(out.error, engine::HttpClient::kAbortedMessage);
}

TEST(HttpClient, ShutdownAbortsWhatIsInFlightAndRefusesNewRequests) {
  onlinetest::MisbehavingServer server(Mode::Silent);
  engine::HttpClient client;
  Outcome a, b;
  Post(client, server.Url(), a);
  auto second = Post(client, server.Url(), b);
  std::atomic<int> watched{-1};
  client.RegisterTimeout(second, 60s, [&](bool timedOut) { watched.store(timedOut ? 1 : 0); });
  // Shutdown is to meet both requests in flight, so the test first waits, for five seconds at
  // most, until the server has seen the two of them.
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (server.Requests() < 2 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
  client.Shutdown();  // returns once the worker has stopped
  // Read directly, without WaitFor: both completions must have run before Shutdown returns.
  EXPECT_TRUE(a.done.load());
  EXPECT_TRUE(b.done.load());
  EXPECT_EQ(a.error, engine::HttpClient::kAbortedMessage);
  // False means the fetch ended before the watch's 60 seconds were up. An abort by Shutdown counts
  // as such an end, so the watch is told 0 and not 1.
  EXPECT_EQ(watched.load(), 0);
  EXPECT_EQ(client.InFlight(), 0u);
  EXPECT_EQ(client.CreateRequest(server.Url()), nullptr);
  client.Shutdown();  // twice is fine
}

TEST(HttpClient, ARequestIsBegunOnceAndAnAbortBeforeItsStartEndsItAborted) {
  onlinetest::MisbehavingServer server(Mode::Json);
  engine::HttpClient client, other;
  auto request = client.CreateRequest(server.Url());
  // A request can be begun only by the client that created it. The refused attempt does not use
  // the request up, as its own client still begins it below.
  EXPECT_FALSE(other.BeginGetResponse(request, {}));  // not its request
  // The abort is remembered by the request. Beginning it afterwards still returns true, and the
  // abort is reported through the completion like any other error, so callers need only one path
  // for failures.
  request->Abort();
  Outcome out;
  ASSERT_TRUE(client.BeginGetResponse(request, [&](engine::HttpAsyncResult& r) {
    try {
      r.EndGetResponse();
    } catch (const engine::HttpError& e) {
      out.error = e.what();
    }
    out.done.store(true);
  }));
  // The second begin is refused whether or not the first has already completed, since the test
  // does not wait in between.
  EXPECT_FALSE(client.BeginGetResponse(request, {}));
  ASSERT_TRUE(WaitFor(out.done));
  EXPECT_EQ(out.error, engine::HttpClient::kAbortedMessage);
}

}  // namespace
