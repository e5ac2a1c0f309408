// What the score server's answers mean (see netanswer.h).
#include "platform/net/netanswer.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

// The server's "error", else the status.
static std::string error_of(const json &j, long status) {
  // The order of the tests matters: on a const json, operator[] may only be given a key that is
  // there, so contains comes first. An empty "error" counts as none.
  if (j.is_object() && j.contains("error") && j["error"].is_string() && !j["error"].get<std::string>().empty())
    return j["error"].get<std::string>();
  return "the server answered HTTP " + std::to_string(status);
}

// A transport failure is settled first, as no status or body came with it. With sent and keep both
// false the refusal is final, and sendone deletes the replay.
net_upload net_read_upload(const std::string &transport, long status, const std::string &body) {
  net_upload u;
  if (!transport.empty()) return u.keep = true, u.why = transport, u;
  // With exceptions off, a body that is not JSON gives a discarded value, which fails is_object
  // below.
  json j = json::parse(body, nullptr, false);
  if ((status == 200 || status == 202) && j.is_object() && j.value("accepted", false) && j.contains("id") &&
      j["id"].is_number_integer())
    return u.sent = true, u.id = j["id"].get<int64_t>(), u;
  u.why = error_of(j, status);
  // Such an answer, say a proxy's HTML page with status 200, still sets keep below, so the replay
  // stays for another try.
  if (status == 200 || status == 202) u.why = "the server's answer is not one of a score server";
  // refused for what the replay is (malformed, too large): sending it again changes nothing
  u.keep = !(status == 400 || status == 413);
  return u;
}

// Anything not understood, an unknown state included, returns done false, and sendone asks again
// until its time runs out.
net_status net_read_status(long status, const std::string &body) {
  net_status s;
  json j = json::parse(body, nullptr, false);
  if (status != 200 || !j.is_object() || !j.contains("state") || !j["state"].is_string()) return s;
  std::string state = j["state"];
  // Rank 3, of 120 and score 4500 give "rank 3 of 120 (score 4500)"; without rank or of, the next
  // branch needs only the score.
  if (state == "verified" && j.contains("rank") && j["rank"].is_number_integer() && j.contains("of") &&
      j["of"].is_number_integer() && j.contains("score") && j["score"].is_number_integer()) {
    s.done = true;
    s.line = "rank " + std::to_string(j["rank"].get<int64_t>()) + " of " + std::to_string(j["of"].get<int64_t>()) +
             " (score " + std::to_string(j["score"].get<int64_t>()) + ")";
  } else if (state == "verified" && j.contains("score") && j["score"].is_number_integer()) {
    s.done = true;  // a server that does not say where it stands
    s.line = "ranked (score " + std::to_string(j["score"].get<int64_t>()) + ")";
  } else if (state == "rejected") {
    s.done = true;
    s.line = "not ranked: " + (j.contains("reason") && j["reason"].is_string() ? j["reason"].get<std::string>()
                                                                                 : std::string("the server refused it"));
  }
  return s;
}
