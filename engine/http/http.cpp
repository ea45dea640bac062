/*
 * Runs HTTP transfers on libcurl's multi interface without blocking the caller. A post or picture
 * call builds a Transfer and puts it in the waiting list; nothing is sent until Poll, which starts
 * waiting transfers while there is room, cancels those whose Request was let go, lets curl work
 * and fills in the finished Requests. The caller owns the Request and a started Transfer only
 * watches it, so dropping it is how a transfer is cancelled. Both lists and the record of logged
 * failures are shared without a lock, so calls must stay on one thread.
 */
#include "engine/http/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/http/picture_decode.h"

namespace engine::http {

namespace {

// curl_global_init is the library's own process-wide set-up, not game state: once per process.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string FormEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The unsigned type keeps bytes above 127 positive for the shift and the table index. Byte C3
  // gives 12 and 3, so "%C3"; "a b&" becomes "a+b%26".
  for (unsigned char c : text) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string Form::Encode() const {
  std::string out;
  for (const auto& [name, value] : fields_) {
    // Every field adds at least its "=", so a non-empty output means a field came before, even one
    // with an empty name. Fields a=1 and b="x y" give "a=1&b=x+y".
    if (!out.empty()) out += '&';
    out += FormEscape(name);
    out += '=';
    out += FormEscape(value);
  }
  return out;
}

std::string RedactedAddress(std::string_view url) {
  size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return "(address)";
  std::string_view scheme = url.substr(0, schemeEnd);
  std::string_view rest = url.substr(schemeEnd + 3);
  // find returns npos, the largest size_t, when a character is absent, so min picks whichever mark
  // comes first, or the whole rest. Cutting here first keeps a slash inside the query from being
  // taken for the start of the path.
  rest = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
  size_t pathStart = rest.find('/');
  std::string_view authority = rest.substr(0, pathStart);
  std::string_view path = pathStart == std::string_view::npos ? std::string_view("/") : rest.substr(pathStart);
  // The last "@" ends the user part, so an earlier "@" within that part is cut away with it.
  size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority = authority.substr(at + 1);
  return std::string(scheme) + "://" + std::string(authority) + std::string(path);
}

// One transfer: the easy handle, what it sends and what came back so far.
struct Transfer {
  // Weak, so that a started transfer does not keep its own request alive and Poll can see that the
  // caller let it go.
  std::weak_ptr<Request> request;
  std::shared_ptr<Request> keepUntilStarted;  // queued transfers hold their request
  CURL* easy = nullptr;
  std::string url;
  std::string body;  // the encoded form (must outlive the transfer)
  std::string reply;
  size_t cap = 0;
  bool overCap = false;
  bool post = false;
  bool json = false;            // the body is JSON, not a form
  curl_slist* headers = nullptr;  // freed after the easy handle that points to it
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // The easy handle is not released here: whoever takes a started transfer out of the running list
  // must clean it up first.
  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
  }
};

// A transfer gets its easy handle on the way from waiting to running, so only running ones have
// curl state to release. The unique_ptr keeps each Transfer at a fixed address, which curl relies
// on while the vectors move their elements.
struct HttpSystem::Impl {
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Transfer>> running;
  std::vector<std::unique_ptr<Transfer>> waiting;
  std::set<std::string> loggedFailures;  // origin + kind, logged once each
};

namespace {

// Counts the bytes that really arrive, whatever length the server announced. With a cap of 65536
// and 60000 bytes held, a chunk of 6000 is refused whole. overCap lets Poll tell this stop from
// other write errors.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->reply.size() + n > t->cap) {
    t->overCap = true;
    return 0;  // curl stops the transfer with a write error
  }
  t->reply.append(data, n);
  return n;
}

std::string OriginOf(const std::string& url) {
  std::string r = RedactedAddress(url);
  // For the fixed text "(address)" the first find gives npos, and adding 3 wraps to 2; no slash
  // follows, so the text is returned whole.
  size_t p = r.find('/', r.find("://") + 3);
  return p == std::string::npos ? r : r.substr(0, p);
}

}  // namespace

HttpSystem::HttpSystem(Options options) : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->multi = curl_multi_init();
}

HttpSystem::~HttpSystem() {
  for (auto& t : impl_->running) {
    curl_multi_remove_handle(impl_->multi, t->easy);
    curl_easy_cleanup(t->easy);
  }
  curl_multi_cleanup(impl_->multi);
}

HttpSystem& HttpSystem::Of(World& world) { return ServiceOf<HttpSystem>(world); }

// New options on an existing client reach queued transfers only in part: their byte cap was fixed
// when they were queued, while time-outs and caFile are read when Poll starts them. maxPictureSide
// is read on completion.
HttpSystem& HttpSystem::Install(World& world, Options options) {
  if (auto* s = world.GetSystem<HttpSystem>()) {
    s->options_ = std::move(options);
    return *s;
  }
  return *world.AddSystem(std::make_unique<HttpSystem>(std::move(options)));
}

size_t HttpSystem::inFlight() const { return impl_->running.size() + impl_->waiting.size(); }

namespace {

// A queued transfer and the request it fills; the transfer holds the request until it starts.
std::pair<std::shared_ptr<Request>, std::unique_ptr<Transfer>> NewTransfer(std::string url, size_t cap) {
  auto req = std::shared_ptr<Request>(new Request());
  auto t = std::make_unique<Transfer>();
  t->request = req;
  t->keepUntilStarted = req;
  t->url = std::move(url);
  t->cap = cap;
  return {std::move(req), std::move(t)};
}

}  // namespace

std::shared_ptr<Request> HttpSystem::Enqueue(std::unique_ptr<Transfer> transfer) {
  std::shared_ptr<Request> req = transfer->keepUntilStarted;
  impl_->waiting.push_back(std::move(transfer));
  // Counts queued requests, including those dropped before anything is sent.
  ++started_;
  return req;
}

std::shared_ptr<Request> HttpSystem::PostForm(std::string url, const Form& form) {
  auto [req, t] = NewTransfer(std::move(url), options_.maxReplyBytes);
  req->kind_ = Request::Kind::Form;
  t->body = form.Encode();
  t->post = true;
  return Enqueue(std::move(t));
}

std::shared_ptr<Request> HttpSystem::PostJson(std::string url, std::string json) {
  auto [req, t] = NewTransfer(std::move(url), options_.maxReplyBytes);
  // Kind::Form makes Poll store the reply as text, which suits JSON as well.
  req->kind_ = Request::Kind::Form;
  t->body = std::move(json);
  t->post = true;
  t->json = true;
  return Enqueue(std::move(t));
}

std::shared_ptr<Request> HttpSystem::GetPicture(std::string url) {
  auto [req, t] = NewTransfer(std::move(url), options_.maxPictureBytes);
  req->kind_ = Request::Kind::Picture;
  return Enqueue(std::move(t));
}

void HttpSystem::Poll() {
  Impl& m = *impl_;
  // Start queued transfers while there is room; a request nobody holds any more is dropped.
  while (!m.waiting.empty() && static_cast<int>(m.running.size()) < std::max(1, options_.maxParallel)) {
    std::unique_ptr<Transfer> t = std::move(m.waiting.front());
    m.waiting.erase(m.waiting.begin());
    // The transfer's own hold must go first, or expired() could never be true.
    t->keepUntilStarted.reset();
    if (t->request.expired()) continue;
    CURL* e = curl_easy_init();
    if (!e) continue;
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options_.caFile.c_str());
    // curl_easy_setopt is variadic and does no conversion, so the exact type matters: 2.5 seconds
    // must arrive as the long 2500.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeoutSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (t->post) {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      // curl keeps this pointer without copying, so body must stay unchanged until the handle is
      // cleaned up. The explicit size sends a body with zero bytes whole.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
      if (t->json) {
        t->headers = curl_slist_append(nullptr, "Content-Type: application/json");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
      }
    }
    curl_multi_add_handle(m.multi, e);
    m.running.push_back(std::move(t));
  }
  // Cancel transfers whose request was let go (the routine that waited for it ended).
  for (size_t i = 0; i < m.running.size();) {
    if (m.running[i]->request.expired()) {
      // The handle still points into the Transfer, so it leaves the multi handle and is cleaned up
      // before the erase frees that memory.
      curl_multi_remove_handle(m.multi, m.running[i]->easy);
      curl_easy_cleanup(m.running[i]->easy);
      m.running.erase(m.running.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  if (m.running.empty()) return;

  int stillRunning = 0;
  curl_multi_perform(m.multi, &stillRunning);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // Handle and result are copied out now, because msg is no longer valid after
    // curl_multi_remove_handle.
    CURL* e = msg->easy_handle;
    CURLcode code = msg->data.result;
    Transfer* t = nullptr;
    curl_easy_getinfo(e, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    auto it = std::find_if(m.running.begin(), m.running.end(), [t](const auto& p) { return p.get() == t; });
    if (it == m.running.end()) continue;
    std::unique_ptr<Transfer> done = std::move(*it);
    m.running.erase(it);
    curl_multi_remove_handle(m.multi, e);

    std::shared_ptr<Request> req = done->request.lock();
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(e);
    if (!req) continue;
    req->status_ = status;
    std::string failure;
    // The cap is tested first because a stop by Collect also sets a curl error code. The status
    // counts only after a complete transfer, and the body of a 400 or above is discarded.
    if (done->overCap || code == CURLE_FILESIZE_EXCEEDED) {
      failure = "reply larger than " + std::to_string(done->cap) + " bytes";
      req->networkError_ = true;
    } else if (code != CURLE_OK) {
      failure = done->errorBuffer[0] ? std::string(done->errorBuffer) : std::string(curl_easy_strerror(code));
      failure += " (error " + std::to_string(static_cast<int>(code)) + ")";
      req->networkError_ = true;
    } else if (status >= 400) {
      failure = "HTTP " + std::to_string(status);
      req->httpError_ = true;
    } else if (req->kind_ == Request::Kind::Picture) {
      auto pic = DecodePicture(done->reply, options_.maxPictureSide, &failure);
      if (pic) {
        req->picture_ = std::move(pic);
      } else {
        req->networkError_ = true;
      }
    } else {
      req->text_ = std::move(done->reply);
    }
    if (!failure.empty()) {
      req->error_ = failure;
      ++failed_;
      // The error text of curl may quote the address; the log line uses the redacted one only.
      std::string kind = req->httpError_ ? failure : std::to_string(static_cast<int>(code)) + (done->overCap ? "cap" : "");
      // insert reports true only for a new key. The kind is "HTTP 503" for such a status, the curl
      // code for a failed transfer, and "0" for a picture that did not decode, so each gets one
      // line per origin.
      if (m.loggedFailures.insert(OriginOf(done->url) + " " + kind).second) {
        std::string shown = req->httpError_ || done->overCap || code == CURLE_OK
                                ? failure
                                : std::string(curl_easy_strerror(code)) + " (error " +
                                      std::to_string(static_cast<int>(code)) + ")";
        log::Warning("http: " + std::string(done->post ? "POST " : "GET ") + RedactedAddress(done->url) +
                     " failed: " + shown);
      }
    }
    // Set on failure as well as success, and after the other fields, so a waiting routine wakes
    // either way and finds the result complete.
    req->done_ = true;
  }
}

}  // namespace engine::http
