#include "server/HttpServer.h"

#include <httplib.h>

namespace rankd {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

bool IsOwnPath(const std::string& path) {
  return path == kRankPath || path == "/healthz" || path == "/metrics";
}

}  // namespace

HttpServer::HttpServer(RankService* service, HttpOptions options)
    : service_(service), options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
  Install();
}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Install() {
  httplib::Server& s = *server_;
  const std::size_t threads = static_cast<std::size_t>(std::max(1, options_.threads));
  s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  s.set_payload_max_length(options_.maxBodyBytes);
  s.set_read_timeout(options_.readTimeoutSeconds, 0);
  s.set_write_timeout(options_.writeTimeoutSeconds, 0);
  s.set_keep_alive_timeout(options_.keepAliveSeconds);
  s.set_keep_alive_max_count(100000);
  s.set_tcp_nodelay(true);

  auto write = [](httplib::Response& res, const Reply& r) {
    res.status = r.status;
    if (r.retryAfterSeconds > 0) res.set_header("Retry-After", std::to_string(r.retryAfterSeconds));
    res.set_content(r.body, kJson);
  };
  auto refuse = [this, write](httplib::Response& res, Rejection why) {
    if (service_) {
      write(res, service_->Refuse(why));
    } else {
      write(res, Reply{Info(why).status, RankService::ErrorBody(why), 0, why});
    }
  };
  auto wrongMethod = [refuse](httplib::Response& res, const char* allow) {
    refuse(res, Rejection::MethodNotAllowed);
    res.set_header("Allow", allow);
  };

  if (options_.fixedReply) {
    s.Post(".*", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"result\":1}", kJson);
    });
  } else {
    s.Post(".*", [this, write, refuse, wrongMethod](const httplib::Request& req,
                                                     httplib::Response& res) {
      if (req.path == kRankPath) {
        write(res, service_->Handle(req.body, req.remote_addr));
      } else if (IsOwnPath(req.path)) {
        wrongMethod(res, "GET");
      } else {
        refuse(res, Rejection::NotFound);
      }
    });
  }
  s.Get(".*", [this, refuse, wrongMethod](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/healthz") {
      const bool ok = !service_ || service_->Healthy();
      res.status = ok ? 200 : 503;
      res.set_content(ok ? "ok\n" : "store unavailable\n", "text/plain; charset=utf-8");
    } else if (req.path == "/metrics" && service_) {
      res.set_content(service_->RenderMetrics(), "text/plain; version=0.0.4; charset=utf-8");
    } else if (req.path == kRankPath) {
      wrongMethod(res, "POST");
    } else {
      refuse(res, Rejection::NotFound);
    }
  });
  auto other = [refuse, wrongMethod](const httplib::Request& req, httplib::Response& res) {
    if (req.path == kRankPath) {
      wrongMethod(res, "POST");
    } else if (IsOwnPath(req.path)) {
      wrongMethod(res, "GET");
    } else {
      refuse(res, Rejection::NotFound);
    }
  };
  s.Put(".*", other);
  s.Patch(".*", other);
  s.Delete(".*", other);
  s.Options(".*", other);

  // Statuses the library sets itself (oversize body, unreadable request) get a JSON body too.
  s.set_error_handler(httplib::Server::HandlerWithResponse(
      [refuse](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    const int status = res.status;
    if (status == 413) {
      refuse(res, Rejection::BodyTooLarge);
    } else if (status == 404) {
      refuse(res, Rejection::NotFound);
    } else {
      res.set_content("{\"result\":0,\"error\":\"bad request\"}", kJson);
    }
    res.status = status;
    return httplib::Server::HandlerResponse::Handled;
  }));
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content("{\"result\":0,\"error\":\"internal error\"}", kJson);
  });
}

int HttpServer::Bind() {
  if (options_.port == 0) return server_->bind_to_any_port(options_.host);
  return server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
}

bool HttpServer::Run() { return server_->listen_after_bind(); }

void HttpServer::Stop() {
  if (server_) server_->stop();
}

}  // namespace rankd
