// The score server's readers (server/upload.h) on arbitrary bytes, as an
// upload's body, its claim and a verifier's output: none crashes, and what
// they let through holds what the server relies on. An accepted body has a
// plain-text version of at most 64 bytes and a 16-hex-digit data set; its
// game hash is its bytes' with their comments gone; a result's name, cleaned,
// is ten printable characters at most and goes into JSON without an
// exception; a claim read back prints as the digits it came from.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "server/upload.h"

static bool printable(const std::string &s) {
  for (unsigned char c : s)
    if (c < 0x20 || c >= 0x7f) return false;
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string in(reinterpret_cast<const char *>(data), size);

  upload_info info;
  std::string why;
  bool ok = upload_check(in, 1 << 16, info, why);
  if (ok) {
    if (info.version.empty() || info.version.size() > 64 || !printable(info.version)) __builtin_trap();
    if (info.data.size() != 16 || info.data.find_first_not_of("0123456789abcdef") != std::string::npos) __builtin_trap();
    if (info.hash != game_hash(in) || info.hash.size() != 64) __builtin_trap();
    // a comment line more is the same game
    if (game_hash("# c\n" + in) != info.hash) __builtin_trap();
  } else if (why.empty()) {
    __builtin_trap();
  }
  if (size > (1 << 16) && ok) __builtin_trap();

  int64_t claim = -1;
  std::string head = in.substr(0, 16);
  if (parse_claim(head, claim)) {
    if (claim < 0 || claim > 4294967295LL) __builtin_trap();
    std::string back = std::to_string(claim);
    if (head.size() < back.size() || head.compare(head.size() - back.size(), std::string::npos, back) != 0) __builtin_trap();
  }

  verify_result r;
  if (parse_result(in, r)) {
    if (r.score < 0 || r.level < 0 || r.shots < 0 || r.hits < 0 || r.ticks < -1) __builtin_trap();
    std::string n = clean_name(r.name);
    if (n.size() > NAME_MAX_CHARS || !printable(n)) __builtin_trap();
    nlohmann::json j = {{"name", n}, {"score", r.score}, {"reason", clean_text(in, 400)}};
    std::string dumped = j.dump();  // throws on text JSON cannot hold
    if (nlohmann::json::parse(dumped)["name"] != n) __builtin_trap();
  }
  int64_t end = replay_end_tick(in);
  if (end < -1) __builtin_trap();
  return 0;
}
