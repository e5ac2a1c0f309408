// What the score server's answers mean to the sender (docs/scores.md,
// "HTTP"): plain functions of the HTTP status and the body, for the sender
// and its tests.
#pragma once
#include <cstdint>
#include <string>

// The answer to POST /api/replays. transport: libcurl's reason when no
// answer came (the server down, a timeout), else empty.
struct net_upload {
  bool sent = false;  // the server has it (accepted, or the same game sent before)
  int64_t id = 0;     // then its id there
  bool keep = false;  // not sent, to be sent again at the next start
  std::string why;    // not sent: why, in the server's words where it gave some
};
net_upload net_read_upload(const std::string &transport, long status, const std::string &body);

// The answer to GET /api/replays/ID/status: done once the server has played
// it, with the line to say ("rank R of M (score S)", "not ranked: REASON").
struct net_status {
  bool done = false;
  std::string line;
};
net_status net_read_status(long status, const std::string &body);
