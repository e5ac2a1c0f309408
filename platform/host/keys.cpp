// Host keys and typed text into BIOS keys, by the script's key names.
#include "platform/host/keys.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/script.h"

bool host_key(const host_keyname *table, const char *name, int *ascii, int *scan) {
  std::string script;
  for (const host_keyname *k = table; k && k->host; k++)
    if (!strcmp(name, k->host)) script = k->script;
  // F1 to F12 have these names on every host
  if (script.empty() && name[0] == 'F' && name[1] >= '1' && name[1] <= '9' && strlen(name) <= 3) {
    int f = atoi(name + 1);
    if (f >= 1 && f <= 12 && std::to_string(f) == name + 1) script = "f" + std::to_string(f);
  }
  return !script.empty() && script_keyname(script, *ascii, *scan);
}

void host_text(const char *t, void (*post)(int ascii, int scan)) {
  for (; *t; t++) {
    unsigned char c = (unsigned char)*t;
    if (c >= 0x80) continue;
    int ascii, scan;
    std::string n(1, (char)c);
    if (c == ' ') n = "space";
    if (script_keyname(n, ascii, scan)) post(ascii, scan);
  }
}
