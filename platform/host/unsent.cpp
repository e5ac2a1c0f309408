// The world table's outbox (see unsent.h).
#include "platform/host/unsent.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/host/replaykeep.h"
#include "platform/machine/options.h"
#include "platform/os/os.h"

// Null until unsent_set_sender is called; cansend tests it before either caller uses it.
static void (*SENDER)(const std::string &, const std::string &);
static bool SAIDNONE;

std::string unsent_dir() {
  std::string save = PCOPT.save.empty() ? PCOPT.data : PCOPT.save;
  return (save.empty() ? std::string(".") : save) + "/unsent";
}

// The copy is written before the old ones are removed, so a failed write costs no waiting replay.
bool unsent_keep(const std::string &path, std::string &err, size_t &dropped) {
  dropped = 0;
  std::string text;
  // a replay is at most REPLAY_MAXBYTES; the reader's own bound, with room
  if (!os_readsmall(path, text, err, size_t(64) << 20, "a replay")) return false;
  std::string dir = unsent_dir();
  if (!os_mkdirs(dir)) return err = dir + ": " + os_lasterror(), false;
  std::string name = std::filesystem::u8path(path).filename().u8string();
  const char *why = os_replace_file(dir + "/" + name, text.data(), text.size());
  if (why) return err = why, false;
  std::vector<std::string> all = unsent_list(dir);
  // Adding to i avoids subtracting from an unsigned size, which would wrap with fewer than
  // UNSENT_KEEP files. With 52 files it removes indexes 0 and 1, the oldest, as the list is
  // sorted.
  for (size_t i = 0; i + UNSENT_KEEP < all.size(); i++) dropped += os_remove(dir + "/" + all[i]);
  return true;
}

// A folder that cannot be opened gives an empty list, since errors go to ec and end the loop.
std::vector<std::string> unsent_list(const std::string &dir) {
  std::vector<std::string> v;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(std::filesystem::u8path(dir), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string n = it->path().filename().u8string();
    uint32_t s;
    // The score is not used here; the call serves to pass over files whose names are not those of
    // kept replays.
    if (replay_scoreof(n, s) && os_filekind(dir + "/" + n) == OS_FILE) v.push_back(n);
  }
  std::sort(v.begin(), v.end());  // the names begin with the moment the game began
  return v;
}

void unsent_set_sender(void (*send)(const std::string &, const std::string &)) { SENDER = send; }

// Whether a server is set and this build can send to it (saying once when it cannot).
static bool cansend() {
  if (PCOPT.scores_server.empty()) return false;
  if (!SENDER && !SAIDNONE)
    fprintf(stderr, "quintrel: world table: this build cannot send replays (it has no HTTP client); "
                    "scores_server is not used\n");
  // Set on the first call with a server, whether or not a sender is there, so the message can come
  // only then.
  SAIDNONE = true;
  return SENDER != nullptr;
}

void unsent_send() {
  if (!cansend()) return;
  std::string dir = unsent_dir();
  if (!unsent_list(dir).empty()) SENDER(dir, PCOPT.scores_server);
}

void unsent_game(const std::string &path) {
  if (!cansend()) return;
  std::string why;
  size_t dropped;
  if (!unsent_keep(path, why, dropped)) {
    fprintf(stderr, "quintrel: world table: not sent: cannot keep a copy to send: %s\n", why.c_str());
    return;
  }
  if (dropped)
    fprintf(stderr, "quintrel: world table: not sent: the %zu oldest of the replays waiting in %s (only the last %zu wait)\n",
            dropped, unsent_dir().c_str(), UNSENT_KEEP);
  // The sender gets the whole folder, so replays left from earlier games are offered along with
  // this one.
  SENDER(unsent_dir(), PCOPT.scores_server);
}
