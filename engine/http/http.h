#pragma once
// The platform's HTTP client: URL-encoded form and JSON posts with a text reply, and picture downloads,
// driven by HttpSystem from the frame loop on the main thread. Nothing here blocks: a request is
// started, the frame loop moves every transfer a little each frame (libcurl's multi interface),
// and a routine waits for `done()`:
//
//   auto req = engine::http::HttpSystem::Of(world).PostForm(url, form);
//   co_await engine::WaitUntil([req] { return req->done(); });
//   if (!req->isNetworkError() && !req->isHttpError()) Use(req->text());
//
// Contract:
// - isNetworkError: the transfer did not complete (no connection, refused certificate, time-out,
//   a reply larger than the cap, a picture that does not decode). isHttpError: a reply came with
//   status 400 or above. Either way text() and picture() are empty.
// - Certificates are always verified (peer and host name). `caFile` replaces the system's trusted
//   authorities (tests trust a self-signed certificate with it); there is no way to turn
//   verification off. Only http and https are spoken, redirects are not followed.
// - Log lines name a request by scheme, host, port and path only: never a query, a fragment or
//   credentials. A failure is logged once per origin and kind, so a service that is down costs one
//   line, not one per request.
// - Dropping the last reference to an unfinished request cancels it at the next poll.
// - Main thread only. curl headers stay inside this folder's .cpp files.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/system.h"
#include "engine/ui/sprite.h"

namespace engine {
class World;
}

namespace engine::http {

struct Transfer;

struct Options {
  std::string caFile;                    // empty: the system's trusted authorities
  double timeoutSeconds = 10;            // whole transfer
  double connectTimeoutSeconds = 5;
  size_t maxReplyBytes = 64 * 1024;      // text replies
  size_t maxPictureBytes = 4 * 1024 * 1024;
  int maxPictureSide = 4096;             // pixels; larger pictures are refused before decoding
  int maxParallel = 16;                  // transfers in flight; the rest wait their turn
};

// Form fields in order, encoded as application/x-www-form-urlencoded (UTF-8, percent-escaped).
class Form {
 public:
  Form& Add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
  std::string Encode() const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// Percent-escapes everything but unreserved characters (RFC 3986); spaces become "+".
std::string FormEscape(std::string_view text);
// The address as logs may show it: scheme://host[:port]/path, no credentials, query or fragment.
std::string RedactedAddress(std::string_view url);

class Request {
 public:
  enum class Kind { Form, Picture };

  bool done() const { return done_; }
  bool isNetworkError() const { return networkError_; }
  bool isHttpError() const { return httpError_; }
  bool ok() const { return done_ && !networkError_ && !httpError_; }
  long responseCode() const { return status_; }
  const std::string& error() const { return error_; }  // empty unless an error flag is set
  const std::string& text() const { return text_; }
  // The decoded picture of a picture download (nullptr unless ok()).
  const std::shared_ptr<const Picture>& picture() const { return picture_; }
  Kind kind() const { return kind_; }

 private:
  friend class HttpSystem;
  Kind kind_ = Kind::Form;
  bool done_ = false, networkError_ = false, httpError_ = false;
  long status_ = 0;
  std::string error_, text_;
  std::shared_ptr<const Picture> picture_;
};

class HttpSystem : public System {
 public:
  explicit HttpSystem(Options options = {});
  ~HttpSystem() override;

  // The world's client, installed with default options when there is none yet.
  static HttpSystem& Of(World& world);
  static HttpSystem& Install(World& world, Options options);

  std::shared_ptr<Request> PostForm(std::string url, const Form& form);
  // POSTs `json` as application/json (a local agent's REST calls).
  std::shared_ptr<Request> PostJson(std::string url, std::string json);
  std::shared_ptr<Request> GetPicture(std::string url);

  // Moves every transfer on without waiting; completes the finished ones. The frame loop calls
  // it at FrameStart; tests may call it directly.
  void Poll();
  void FrameStart(World&) override { Poll(); }

  const Options& options() const { return options_; }
  size_t inFlight() const;
  // Counters for the dump and tests.
  int started() const { return started_; }
  int failed() const { return failed_; }

 private:
  struct Impl;
  std::shared_ptr<Request> Enqueue(std::unique_ptr<Transfer> transfer);
  Options options_;
  std::unique_ptr<Impl> impl_;
  int started_ = 0, failed_ = 0;
};

}  // namespace engine::http
