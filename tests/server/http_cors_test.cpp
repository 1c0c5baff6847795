// Browser pages of the configured origins may call the ranking server: their preflights are
// answered and their replies carry the CORS headers; any other origin gets nothing of the kind.
#include <gtest/gtest.h>

#include "RankdTestSupport.h"
#include "server/SqliteStore.h"

namespace rankd::test {
namespace {

// An origin is scheme, host and port with no trailing slash; the tests expect this exact string
// back in Access-Control-Allow-Origin.
constexpr const char* kPage = "http://127.0.0.1:8080";

class HttpCorsTest : public testing::Test {
 protected:
  // Each test picks its own origins, so this stands in for SetUp. A second call replaces store_
  // before server_, so the previous server must be reset first.
  void Start(std::vector<std::string> origins) {
    InitCrypto();
    store_ = std::make_unique<SqliteStore>(dir_ / "rank.db");
    HttpOptions h = TestHttpOptions();
    h.allowOrigins = std::move(origins);
    server_ = std::make_unique<LiveServer>(*store_, ServiceOptions{}, RankService::WallClock{}, h);
  }
  // Writes the request by hand so that the test controls the Origin header: an empty origin leaves
  // it out altogether. OPTIONS gets the two Access-Control-Request headers a browser sends in a
  // preflight, other methods a JSON content type.
  HttpResult Send(const std::string& method, const std::string& origin, const std::string& body = "") {
    std::string request = method + " " + std::string(kRankPath) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!origin.empty()) request += "Origin: " + origin + "\r\n";
    if (method == "OPTIONS") {
      request += "Access-Control-Request-Method: POST\r\nAccess-Control-Request-Headers: content-type\r\n";
    } else {
      request += "Content-Type: application/json; charset=utf-8\r\n";
    }
    request += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return Exchange(server_->Port(), request);
  }

  // Members are destroyed in reverse order: the server goes before the store it was built on, and
  // the store before the directory holding its file.
  ScratchDir dir_;
  std::unique_ptr<SqliteStore> store_;
  std::unique_ptr<LiveServer> server_;
};

TEST_F(HttpCorsTest, AnAllowedOriginsPreflightAndPostCarryTheHeaders) {
  // The page is second in the list, so a match on the first entry alone would fail here, as would
  // a reply naming any origin but the caller's.
  Start({"https://play.example.org", kPage});
  const HttpResult preflight = Send("OPTIONS", kPage);
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.Header("Access-Control-Allow-Origin"), kPage);
  EXPECT_EQ(preflight.Header("Access-Control-Allow-Methods"), "POST");
  EXPECT_EQ(preflight.Header("Access-Control-Allow-Headers"), "Content-Type");
  // Tells caches that the reply depends on the Origin header.
  EXPECT_EQ(preflight.Header("Vary"), "Origin");

  const HttpResult post = Send("POST", kPage, RankBodyFor(GenerateKeyPair().UserId()));
  EXPECT_EQ(post.status, 200) << post.body;
  EXPECT_EQ(post.Header("Access-Control-Allow-Origin"), kPage);
}

TEST_F(HttpCorsTest, OtherOriginsAndServersWithoutOriginsGetNoCorsHeaders) {
  struct Case {
    std::vector<std::string> allowed;
    std::string origin;
  };
  const Case cases[] = {
      {{kPage}, "http://127.0.0.1:8081"},         // another port is another origin
      {{kPage}, "http://127.0.0.1:8080.evil.test"},  // a prefix is not a match
      {{kPage}, ""},                               // no Origin at all
      {{}, kPage},                                 // nothing configured
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("origin '" + c.origin + "'");
    Start(c.allowed);
    const HttpResult preflight = Send("OPTIONS", c.origin);
    // Without a matching origin, OPTIONS is just another method the rank path does not accept.
    EXPECT_EQ(preflight.status, 405);
    EXPECT_EQ(preflight.Header("Access-Control-Allow-Origin"), "");
    const HttpResult post = Send("POST", c.origin, RankBodyFor(GenerateKeyPair().UserId()));
    // The POST is still served: CORS has the browser withhold the reply from the page, and the
    // missing header is what triggers that.
    EXPECT_EQ(post.status, 200) << post.body;
    EXPECT_EQ(post.Header("Access-Control-Allow-Origin"), "");
    // The next round's Start replaces the store, so this server has to be gone by then.
    server_.reset();
  }
}

}  // namespace
}  // namespace rankd::test
