// The script verbs of the host's own input: the screenshot key and the gamepad.
#include <cstdlib>
#include <sstream>

#include "platform/host/gamepad.h"
#include "platform/host/script.h"
#include "platform/host/refuse.h"

// A verb other than screenshot and pad is taken as padbutton, so the caller must have sorted out
// its own verbs first. On a refusal e may already hold a new kind or index and must not be used.
bool script_hostverb(const std::string &verb, const std::string &args, pc_event &e, std::string &why) {
  std::istringstream in(args);
  std::string name, extra;
  long v;
  if (verb == "screenshot") {
    if (!args.empty()) return refuse(why, "screenshot takes nothing");
    e.kind = EV_SNAP;
    return true;
  }
  if (verb == "pad") {
    e.kind = EV_PAD;
    // The read of extra has to fail, so a trailing word is refused: "leftx 100 5" does not pass.
    if (!(in >> name >> v) || (in >> extra) || (e.a = pad_axisindex(name)) < 0 || v < -32768 || v > 32767)
      return refuse(why,
                    "pad wants an axis (leftx, lefty, lefttrigger, righttrigger) and a value from -32768 to 32767");
    e.b = (int)v;
    return true;
  }
  e.kind = EV_PADBUTTON;
  if (!(in >> name >> v) || (in >> extra) || (e.a = pad_buttonindex(name)) < 0 || (v != 0 && v != 1))
    return refuse(why, "padbutton wants a button (a, b, start, back, dpleft, dpright, dpup, dpdown) and 0 or 1");
  e.b = (int)v;
  return true;
}

// The reverse of script_hostverb: the line it gives reads back as the same event.
std::string script_hostline(const pc_event &e) {
  if (e.kind == EV_SNAP) return "screenshot";
  if (e.kind == EV_PAD) return std::string("pad ") + pad_axisname(e.a) + " " + std::to_string(e.b);
  return std::string("padbutton ") + pad_buttonname(e.a) + " " + std::to_string(e.b);
}
