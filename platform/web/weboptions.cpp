// The page's options panel (platform/web/options.js) reads and sets the
// program's settings through these: the same table the window's options
// screen and the settings file go by (platform/host/settings.h).
#include <string>

#include "platform/host/settings.h"

extern "C" {
// The settings the panel may show, a line each: "name value steps".
const char *web_settings() {
  static std::string text;
  text.clear();
  for (int i : settings_listed()) text += std::string(settings_name(i)) + " " + settings_show(i) + " " + settings_steps(i) + "\n";
  return text.c_str();
}

// One setting changed on the panel: applied at once (the next frame drawn,
// the next sound mixed, the next click); 1 when the value was taken.
int web_setting(const char *name, const char *value) { return settings_set(name, value) ? 1 : 0; }
}
