/*
 * Parses the command line into local variables and runs one mode: serving, printing a request
 * body, or operating on a store. RunRankd declares the options and picks the mode once parsing is
 * done. Serve builds the store, the verification, the service and the HTTP server in that order,
 * blocks in Run until a signal stops it, then takes them down in reverse. Serve and Admin return 2
 * for settings they cannot use and 1 for a failure while working; a parse error gets the CLI
 * library's own code.
 */
#include "server/Cli.h"

#include <pthread.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/Log.h"
#include "server/HttpServer.h"
#include "server/KeyFile.h"
#include "server/RankService.h"
#include "server/ReplayCheck.h"
#include "server/StoreFactory.h"
#include "server/Verification.h"

namespace rankd {
namespace {

// Times above this would not keep their order in the Redis score (clearTime * 2^32 + ...).
constexpr std::uint32_t kClearTimeLimit = 1u << 20;

// Filled by option parsing and read by Serve. The initial values double as the defaults shown in
// the help text. The verifier's deadline and memory stay in the units of their options here, and
// Serve converts them into a copy of verify.
struct ServeArgs {
  std::string listen = "127.0.0.1:8642";
  std::string store;
  std::string dataDir = "rankd-data";
  HttpOptions http;
  std::uint32_t maxClearTime = 86400;
  bool allowUnsigned = false;
  std::string ratePerPlayer = "30/120";
  std::string ratePerAddress = "600/120";
  std::string portFile;
  std::string adminListen;  // empty: 127.0.0.1 on the public port + 1
  std::string adminTokenFile;
  bool ceiling = false;
  VerifierOptions verify;  // verify.binary empty: bests are ranked as they come
  int verifyDeadlineSeconds = 15;
  int verifyMemoryMb = 1024;
};

// Splits at the last colon, so the colons inside an IPv6 address stay in the host: "[::1]:8642"
// gives "::1" and 8642. An empty host is refused. On false, host and port may already have been
// overwritten.
bool SplitHostPort(const std::string& text, std::string& host, int& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  try {
    std::size_t used = 0;
    port = std::stoi(text.substr(colon + 1), &used);
    // stoi stops at the first character that is not a digit, so the count of characters used must
    // cover the whole rest: "80x" uses 2 of 3 and is refused. An empty or overflowing number
    // throws and ends in false.
    return used == text.size() - colon - 1 && port >= 0 && port <= 65535;
  } catch (const std::exception&) {
    return false;
  }
}

int Serve(const ServeArgs& a) {
  std::string host;
  int port = 0;
  if (!SplitHostPort(a.listen, host, port)) {
    engine::Log::Error("rankd: --listen wants HOST:PORT, got '{}'", a.listen);
    return 2;
  }
  const auto perPlayer = RateLimit::Parse(a.ratePerPlayer);
  const auto perAddress = RateLimit::Parse(a.ratePerAddress);
  if (!perPlayer || !perAddress) {
    engine::Log::Error("rankd: rate limits are written N/SECONDS, for example 30/120");
    return 2;
  }
  if (a.allowUnsigned) {
    engine::Log::Warning(
        "rankd: --allow-unsigned: submissions are accepted without signature (development only)");
  }

  // Signals are taken by one thread with sigwait; every other thread inherits the mask.
  sigset_t signals;
  // Blocked before the store is opened, since threads inherit the mask of the thread that starts
  // them. One started earlier would keep these signals unblocked, and their default action could
  // end the process without the orderly stop below.
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the client has closed then fails with an error instead of killing the
  // process.
  signal(SIGPIPE, SIG_IGN);

  // Declared in order of dependence: the service is given the store and a pointer into the
  // verification, and the verification is given the store. An early return destroys them in
  // reverse, so none outlives what it refers to.
  std::unique_ptr<RankStore> store;
  std::unique_ptr<Verification> verification;
  std::unique_ptr<RankService> service;
  // With --ceiling all three pointers stay null; the HTTP server accepts a null service and
  // answers POST requests itself.
  if (!a.ceiling) {
    std::string error;
    const auto location = ParseStoreLocation(a.store, a.dataDir, &error);
    if (!location) {
      engine::Log::Error("rankd: {}", error);
      return 2;
    }
    try {
      store = OpenStore(*location, StoreUse::Serve);
    } catch (const std::exception& e) {
      engine::Log::Error("rankd: {}", e.what());
      return 1;
    }
    ServiceOptions so;
    so.limits.maxClearTime = a.maxClearTime;
    so.limits.allowUnsigned = a.allowUnsigned;
    so.perPlayer = *perPlayer;
    so.perAddress = *perAddress;
    if (!a.verify.binary.empty()) {
      VerifierOptions vo = a.verify;
      vo.deadline = std::chrono::seconds(a.verifyDeadlineSeconds);
      // Widened before the shift, because 2048 MiB is already 2^31 bytes and would overflow an
      // int. The default 1024 becomes 1,073,741,824, and 0 stays 0.
      vo.memoryBytes = std::uint64_t(a.verifyMemoryMb) << 20;
      try {
        verification = std::make_unique<Verification>(*store, *location, a.dataDir, vo);
      } catch (const std::exception& e) {
        engine::Log::Error("rankd: {}", e.what());
        return 1;
      }
      // "102" carries a replay: its body may be larger than every other command's.
      so.maxBodyBytes = a.http.maxBodyBytes;
    }
    service = std::make_unique<RankService>(*store, so, RankService::WallClock{},
                                            verification ? verification->ranking.get() : nullptr);
  }

  HttpOptions ho = a.http;
  // The HTTP layer checks the size before the command is known, so with verification its limit
  // must admit a replay body. The service keeps the configured limit in so.maxBodyBytes for the
  // other commands.
  if (verification) ho.maxBodyBytes = std::max(ho.maxBodyBytes, kMaxReplayBodyBytes);
  ho.host = host;
  ho.port = port;
  ho.fixedReply = a.ceiling;
  // Bind opens no admin listener when adminPort is -2. An empty --admin-listen skips both branches
  // and leaves the admin host and port of HttpOptions as they were.
  if (a.adminListen == "none") {
    ho.adminPort = -2;
  } else if (!a.adminListen.empty() && !SplitHostPort(a.adminListen, ho.adminHost, ho.adminPort)) {
    engine::Log::Error("rankd: --admin-listen wants HOST:PORT or none, got '{}'", a.adminListen);
    return 2;
  }
  if (!a.adminTokenFile.empty()) {
    std::string error;
    const auto token = LoadSecretFile(a.adminTokenFile, &error);
    if (!token) {
      engine::Log::Error("rankd: --admin-token-file: {}", error);
      return 2;
    }
    ho.adminToken = *token;
  }
  auto http = std::make_unique<HttpServer>(service.get(), ho);
  // The port really bound, which differs from the requested one when that was 0; the log and the
  // port file need this value.
  const int bound = http->Bind();
  if (bound < 0) {
    engine::Log::Error("rankd: cannot listen on {}", a.listen);
    return 1;
  }
  const int adminPort = http->AdminPort();
  if (!a.portFile.empty()) {
    // Written under another name and renamed, so that a process waiting for the file does not see
    // it half written. The temporary stream is closed at the end of its statement, before the
    // rename. The second line is -1 when there is no admin listener.
    const std::string tmp = a.portFile + ".tmp";
    std::ofstream(tmp) << bound << "\n" << adminPort << "\n";
    std::rename(tmp.c_str(), a.portFile.c_str());
  }
  engine::Log::Info("rankd: listening on {}:{}{}", host, bound, a.ceiling ? " (fixed reply)" : "");
  if (adminPort >= 0) engine::Log::Info("rankd: admin address {}:{} (/healthz, /metrics)", ho.adminHost, adminPort);
  engine::Log::Info("rankd: {} I/O threads", http->Threads());

  // Turns a signal into http->Stop(), which makes Run return. It waits in an ordinary thread, so
  // it may log and lock, which a signal handler must not do.
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&signals, &sig);
    if (sig != SIGUSR1) engine::Log::Info("rankd: signal {}, stopping", sig);
    http->Stop();
  });
  const bool ran = http->Run();
  // Wakes the waiter if Run returned without a signal; otherwise join would block for good. If the
  // waiter has already finished, its handle is still valid because it has not been joined.
  pthread_kill(waiter.native_handle(), SIGUSR1);
  waiter.join();
  // The order matters: the HTTP server's destructor still asks the service whether requests are in
  // flight, the service holds a pointer into the verification, and both use the store, so the
  // store goes last.
  http.reset();     // waits for in-flight requests
  service.reset();
  verification.reset();  // what is not verified yet stays pending for the next start
  store.reset();    // the writer finishes its queue
  engine::Log::Info("rankd: stopped");
  return ran ? 0 : 1;
}

// Prints the body alone on standard output and errors on standard error, so the output can be
// piped into a client. A ts of 0 means the current time in milliseconds. "101" carries just the
// command and userId, so nick, time and ts have no effect on it.
int Sign(const std::string& keyFile, const std::string& cmd, const std::string& nick,
         const std::string& time, std::int64_t ts) {
  std::string error;
  const auto keys = LoadOrCreateKeyFile(keyFile, &error);
  if (!keys) {
    std::cerr << "sign: " << error << "\n";
    return 1;
  }
  if (ts == 0) {
    ts = std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
             .count();
  }
  try {
    if (cmd == "101") {
      std::cout << RequestBody({{"CMD", "101"}, {"userId", keys->UserId()}}) << "\n";
    } else {
      std::cout << SignedRequestBody(*keys, cmd, nick, time, ts) << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "sign: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// Opens the store, performs one action and returns. Export and rebuild ignore userId; the other
// actions need it, which the command line enforces by making USERID required.
int Admin(const std::string& action, const std::string& userId, const std::string& storeText,
          const std::string& dataDir) {
  std::string error;
  const auto location = ParseStoreLocation(storeText, dataDir, &error);
  if (!location) {
    std::cerr << "admin: " << error << "\n";
    return 2;
  }
  std::unique_ptr<RankStore> store;
  try {
    store = OpenStore(*location);
  } catch (const std::exception& e) {
    std::cerr << "admin: " << e.what() << "\n";
    return 1;
  }
  if (action == "export") {
    // Counts listed players alone, relying on Export giving the best first. A hidden player is
    // printed with rank 0 and uses up no place: listed, hidden, listed come out as 1, 0, 2.
    std::uint64_t rank = 0;
    for (const PlayerRecord& p : store->Export()) {
      nlohmann::ordered_json j;
      j["userId"] = p.userId;
      j["nickName"] = p.nickName;
      j["clearTime"] = p.clearTime;
      j["rank"] = p.hidden ? 0 : ++rank;
      j["hidden"] = p.hidden;
      j["reachedAtMs"] = p.reachedAtMs;
      j["reachedSeq"] = p.reachedSeq;
      // Without the replace handler, dump throws on a string that is not valid UTF-8, and one such
      // nickname would end the export midway. The indent of -1 keeps each player on one line.
      std::cout << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    }
    return 0;
  }
  if (action == "rebuild") {
    const auto n = store->Rebuild();
    // Tests for a missing result, not for a count of zero, so rebuilding an empty store still
    // succeeds.
    if (!n) {
      std::cerr << "admin: rebuild failed\n";
      return 1;
    }
    std::cout << "rebuilt: " << *n << " players\n";
    return 0;
  }
  bool ok = false;
  if (action == "hide") ok = store->SetHidden(userId, true);
  if (action == "unhide") ok = store->SetHidden(userId, false);
  if (action == "delete") ok = store->Delete(userId);
  if (!ok) {
    std::cerr << "admin: no player " << userId << "\n";
    return 1;
  }
  std::cout << action << ": " << userId << "\n";
  return 0;
}

}  // namespace

// Options are bound by reference to the locals here, so parsing writes straight into them, and the
// subcommand callbacks record the chosen admin action. With no subcommand the program serves.
int RunRankd(int argc, char** argv) {
  CLI::App app{"reefdash-rankd: the Reef Dash ranking server"};
  app.require_subcommand(0, 1);
  ServeArgs a;
  app.add_option("--listen", a.listen, "Address to serve on, HOST:PORT (port 0: any free port)")
      ->capture_default_str();
  app.add_option("--store", a.store,
                 "sqlite:PATH or redis://HOST:PORT/KEY (default: rank.db in --data-dir)");
  app.add_option("--data-dir", a.dataDir, "Folder of the default SQLite store, created when missing")
      ->capture_default_str();
  HttpOptions& h = a.http;
  app.add_option("--threads", h.threads, "I/O threads serving every connection (0: one per core allowed, less two for the store, 1 to 4)")
      ->capture_default_str()
      ->check(CLI::Range(0, 256));
  app.add_option("--max-header-bytes", h.maxHeaderBytes, "Largest request head (request line and headers); larger: 431")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{1024}, std::size_t{1} << 20));
  app.add_option("--max-body-bytes", h.maxBodyBytes, "Largest request body, counted after de-chunking; larger: 413")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{256}, std::size_t{1} << 20));
  // Also bounds the stop: connections still busy get this long plus one second before their I/O
  // contexts are stopped.
  app.add_option("--request-timeout", h.requestSeconds,
                 "Seconds for a whole request to arrive from its first byte (and for its reply to be taken)")
      ->capture_default_str()
      ->check(CLI::Range(0.1, 600.0));
  app.add_option("--idle-timeout", h.idleSeconds, "Seconds a connection may wait for its next request")
      ->capture_default_str()
      ->check(CLI::Range(0.1, 600.0));
  // Bind lowers this to fit the open-file limit: with 1024 descriptors at most 1024 - 128 = 896
  // connections are kept. At the cap the oldest idle connection makes way for a new one.
  app.add_option("--max-connections", h.maxConnections, "Most open connections; more are closed at once")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
  app.add_option("--max-connections-per-address", h.maxConnectionsPerAddress,
                 "Most open connections from one client address")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
  app.add_option("--backlog", h.backlog, "Listen backlog (the kernel caps it at net.core.somaxconn)")
      ->capture_default_str()
      ->check(CLI::Range(1024, 65535));
  // Redis scores are doubles, exact for whole numbers up to 2^53. The largest time, 2^20, times
  // 2^32 is 2^52, which leaves the lower part of the score exact.
  app.add_option("--max-clear-time", a.maxClearTime, "Largest clearTime accepted, in seconds")
      ->capture_default_str()
      ->check(CLI::Range(1u, kClearTimeLimit));
  app.add_flag("--allow-unsigned", a.allowUnsigned,
               "Development only: accept \"100\" without ts/sig and any printable userId");
  // Kept as text and parsed in Serve, so a malformed rate passes the parser and ends there with
  // exit code 2.
  app.add_option("--rate-per-player", a.ratePerPlayer,
                 "Submissions a player may make: N/SECONDS token bucket")
      ->capture_default_str();
  app.add_option("--rate-per-address", a.ratePerAddress,
                 "Requests a client address may make: N/SECONDS token bucket")
      ->capture_default_str();
  // The server compares the Origin header with these strings as a whole, and browsers send it
  // without a path, so even a trailing slash is refused here: such an entry could not match.
  app.add_option("--allow-origin", h.allowOrigins,
                 "A web page origin (scheme://host[:port]) that may call the server from a browser (CORS); repeatable")
      ->check(CLI::Validator(
          [](std::string& origin) -> std::string {
            const bool scheme = origin.rfind("http://", 0) == 0 || origin.rfind("https://", 0) == 0;
            // Without "://" find returns npos and the sum wraps round to 2, but the scheme test
            // below comes first and refuses the text before hostAt is used.
            const std::size_t hostAt = origin.find("://") + 3;
            if (!scheme || origin.size() <= hostAt || origin.find_first_of("/?# ", hostAt) != std::string::npos)
              return "an origin is scheme://host[:port], without a path: " + origin;
            return {};
          },
          "ORIGIN"));
  app.add_option("--port-file", a.portFile,
                 "Write the bound port, and on a second line the admin port, to this file once listening");
  app.add_option("--admin-listen", a.adminListen,
                 "Operators' address for /healthz and /metrics, HOST:PORT or none "
                 "(default: 127.0.0.1 on the --listen port + 1)");
  app.add_option("--admin-token-file", a.adminTokenFile,
                 "Owner-only file holding a token: /metrics is then also served on --listen to "
                 "\"Authorization: Bearer TOKEN\"");
  app.add_option("--verify-runs", a.verify.binary,
                 "The game's binary: every best waits for its replay (\"102\") and is ranked only "
                 "once `BIN --verify` re-runs it to the claimed time");
  app.add_option("--verify-workers", a.verify.workers, "Verifier processes at once")
      ->capture_default_str()
      ->check(CLI::Range(1, 256));
  app.add_option("--verify-cpu-seconds", a.verify.cpuSeconds, "CPU seconds one verification may take")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  app.add_option("--verify-deadline", a.verifyDeadlineSeconds, "Seconds after which a verifier is killed")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  app.add_option("--verify-memory-mb", a.verifyMemoryMb, "Address space of one verifier in MiB (0: no limit)")
      ->capture_default_str()
      ->check(CLI::Range(0, 1 << 20));
  app.add_flag("--ceiling", a.ceiling,
               "Benchmark only: answer every POST with a fixed reply, no store");

  auto* sign = app.add_subcommand("sign", "Print a signed request body for manual testing");
  std::string keyFile, cmd = "100", nick = "Tester", time = "0";
  std::int64_t ts = 0;
  sign->add_option("--key-file", keyFile, "The player's key (created owner-only when missing)")
      ->required();
  sign->add_option("--cmd", cmd, "100 or 101")->capture_default_str()->check(CLI::IsMember({"100", "101"}));
  sign->add_option("--nick", nick, "nickName")->capture_default_str();
  sign->add_option("--time", time, "clearTime in whole seconds")->capture_default_str();
  sign->add_option("--ts", ts, "ts in Unix milliseconds (default: now)");

  auto* admin = app.add_subcommand("admin", "Operate on a store: export, hide, unhide, delete, rebuild, replays");
  admin->require_subcommand(1);
  // Separate from the serving options of the same names: --store written before the word admin
  // sets a.store, not this one.
  std::string adminStore, adminDataDir = "rankd-data", userId, action;
  admin->add_option("--store", adminStore, "sqlite:PATH or redis://HOST:PORT/KEY");
  admin->add_option("--data-dir", adminDataDir, "Folder of the default SQLite store")
      ->capture_default_str();
  // Lets --store and --data-dir follow the action's name, as in "admin export --store ...".
  // Subcommands take this setting from their parent when they are created, so it must come before
  // the ones added below.
  admin->fallthrough();
  // The callbacks run inside parse, after the loop has ended, so name is captured by value; action
  // is captured by reference because it is read after parsing.
  for (const char* name : {"export", "rebuild"}) {
    admin->add_subcommand(name, std::string(name) == "export"
                                    ? "Print every player as one JSON line, best first"
                                    : "Re-derive the ranking structures from the stored players")
        ->callback([&action, name] { action = name; });
  }
  auto* replays = admin->add_subcommand("replays", "Replays of the verified ranking (beside the bests of --store)");
  replays->require_subcommand(1);
  // The "replays " prefix keeps these actions apart from the plain ones in the single action
  // string, and the dispatch at the end strips it.
  for (const char* name : {"refused", "unverifiable", "requeue"}) {
    replays->add_subcommand(name, std::string(name) == "refused"        ? "List refused replays with their reasons"
                                  : std::string(name) == "unverifiable" ? "List replays no verifier of this build could judge"
                                                                        : "Queue every unverifiable replay again")
        ->callback([&action, name] { action = std::string("replays ") + name; });
  }
  for (const char* name : {"hide", "unhide", "delete"}) {
    auto* sub = admin->add_subcommand(
        name, std::string(name) == "hide"     ? "Keep the player but list it nowhere"
              : std::string(name) == "unhide" ? "List a hidden player again"
                                              : "Remove the player and its best");
    sub->add_option("USERID", userId, "The player's userId")->required();
    sub->callback([&action, name] { action = name; });
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Asking for help also arrives here as an exception; exit prints the fitting text and returns
    // 0 for help, nonzero for a real error.
    return app.exit(e);
  }
  if (*sign) return Sign(keyFile, cmd, nick, time, ts);
  // Must come before the plain admin case, which would match too and report an unknown player. The
  // prefix is 8 characters long, so "replays refused" is passed on as "refused".
  if (*admin && action.rfind("replays ", 0) == 0) return ReplayAdmin(action.substr(8), adminStore, adminDataDir);
  if (*admin) return Admin(action, userId, adminStore, adminDataDir);
  return Serve(a);
}

}  // namespace rankd
