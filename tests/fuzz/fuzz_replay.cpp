// The replay reader on arbitrary text: a refusal names a line or a bound in
// one short line; what it takes keeps to the bounds, and its header and
// trailer written out and read back are the same header (every value
// through the escaping), with the events as they were.
#include <string>
#include <vector>

#include "platform/host/replayfile.h"

static bool same(const replay_header &x, const replay_header &y) {
  return x.version == y.version && x.data == y.data && x.seed == y.seed && x.started == y.started &&
         x.args == y.args && x.env == y.env && x.nomouse == y.nomouse && x.scores_known == y.scores_known &&
         x.scores == y.scores && x.ended == y.ended && (!x.ended || (x.end == y.end && x.exit == y.exit)) &&
         (!x.ended || x.result == y.result);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text((const char *)data, size);
  replay_file f;
  std::string err;
  if (!replay_parse(text, f, err)) {
    bool named = err.compare(0, 5, "line ") == 0 || err.compare(0, 12, "larger than ") == 0 ||
                 err.compare(0, 10, "the header") == 0;
    if (!named || err.size() > 200 || err.find('\n') != std::string::npos) __builtin_trap();
    if (!f.events.empty() || !f.h.version.empty()) __builtin_trap();  // nothing half-read is kept
    return 0;
  }
  if (f.events.size() > REPLAY_MAXEVENTS || f.h.args.size() > REPLAY_MAXARGS || f.h.env.size() > REPLAY_MAXARGS ||
      f.h.scores.size() > REPLAY_SCOREBYTES)
    __builtin_trap();
  for (const pc_event &e : f.events)
    if (e.tick < 0 || e.tick > REPLAY_MAXTICKS) __builtin_trap();
  if (f.h.version.empty()) return 0;  // a plain script: the script parser's own target covers it
  std::string again = replay_headertext(f.h);
  if (f.h.ended) again += replay_trailertext(f.h);
  replay_file g;
  if (!replay_parse(again, g, err) || !same(f.h, g.h) || !g.events.empty()) __builtin_trap();
  return 0;
}
