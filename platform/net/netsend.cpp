// The sender's process (see net.h): libcurl's easy interface, one request at
// a time, each bounded.
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

#include "platform/host/options.h"
#include "platform/host/replaykeep.h"
#include "platform/host/unsent.h"
#include "platform/net/net.h"
#include "platform/net/netanswer.h"
#include "platform/os/os.h"

namespace {

struct reply {
  std::string transport;  // libcurl's reason when no answer came
  long status = 0;
  std::string body;
};

size_t take(char *p, size_t size, size_t n, void *to) {
  std::string &s = *static_cast<std::string *>(to);
  if (s.size() + size * n > (1u << 20)) return 0;  // a score server's answers are small
  s.append(p, size * n);
  return size * n;
}

// One request: a GET, or a POST of body as text.
reply request(const std::string &url, const std::string *body) {
  reply r;
  CURL *c = curl_easy_init();
  if (!c) return r.transport = "libcurl cannot start", r;
  char err[CURL_ERROR_SIZE] = "";
  std::string agent = std::string("quintrel/") + (strchr(PC_VERSION, ' ') ? strchr(PC_VERSION, ' ') + 1 : PC_VERSION);
  curl_slist *h = nullptr;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, NET_CONNECT_MS);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, NET_REQUEST_SECONDS);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, take);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
  if (body) {
    h = curl_slist_append(h, "Content-Type: text/plain");
    h = curl_slist_append(h, "Expect:");  // the body at once, not after a wait for 100 Continue
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, h);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)body->size());
  }
  CURLcode e = curl_easy_perform(c);
  if (e != CURLE_OK) r.transport = *err ? err : curl_easy_strerror(e);
  else curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  curl_slist_free_all(h);
  curl_easy_cleanup(c);
  return r;
}

void say(const std::string &line) {
  fprintf(stderr, "quintrel: world table: %s\n", line.c_str());
  fflush(stderr);
}

// Sends the replay name of dir: false when the server is not taking any now
// (no answer, or one to send again later), so that the rest wait too.
bool sendone(const std::string &dir, const std::string &base, const std::string &name) {
  std::string path = dir + "/" + name, text, err;
  if (!os_readsmall(path, text, err, size_t(64) << 20, "a replay")) {
    if (os_filekind(path) != OS_NONE) say("not sent: " + err);
    return true;  // (gone: another sender of this folder took it)
  }
  uint32_t claim = 0;
  replay_scoreof(name, claim);
  reply r = request(base + "/api/replays?claim=" + std::to_string(claim), &text);
  net_upload u = net_read_upload(r.transport, r.status, r.body);
  if (!u.sent) {
    if (u.keep) {
      say("not sent: " + u.why + " (kept in " + dir + " for the next start)");
      return false;
    }
    os_remove(path);  // refused for what it is: sending it again changes nothing
    say("not sent: " + u.why);
    return true;
  }
  os_remove(path);
  // the server plays it as fast as it can; its verdict comes when it has
  std::string status = base + "/api/replays/" + std::to_string(u.id) + "/status";
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(NET_POLL_SECONDS);
  net_status s;
  std::string lost;
  for (;;) {
    reply q = request(status, nullptr);
    lost = q.transport;
    s = net_read_status(q.status, q.body);
    if (s.done || !lost.empty() || std::chrono::steady_clock::now() > end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  if (s.done) say(s.line);
  else if (!lost.empty()) say("sent (replay " + std::to_string(u.id) + "); its place could not be read: " + lost);
  else say("sent; not played by the server yet: " + status);
  return true;
}

}  // namespace

bool net_is_sender(int argc, char **argv) { return argc == 4 && strcmp(argv[1], "--send-unsent") == 0; }

int net_send(const std::string &dir, const std::string &url) {
  std::string base = url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != 0) {
    say("not sent: libcurl cannot start (kept in " + dir + " for the next start)");
    return 0;
  }
  // One sender a folder at a time: one started while another sends waits for
  // it, then finds what is left. This one looks again when it is through, for
  // a game kept meanwhile.
  os_lock *lock = os_lockfile(dir + "/sending", NET_LOCK_SECONDS * 1000);
  std::set<std::string> tried;
  bool more = true, stop = false;
  while (more && !stop) {
    more = false;
    for (const std::string &name : unsent_list(dir)) {
      if (!tried.insert(name).second) continue;
      more = true;
      if (!sendone(dir, base, name)) {
        stop = true;  // the server is not taking any now: the rest wait too
        break;
      }
    }
  }
  os_unlock(lock);
  curl_global_cleanup();
  return 0;
}