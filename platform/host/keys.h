// How the live backends' keys and typed text become BIOS keys: one rule for
// every host, each backend naming its own keys.
#pragma once

// A host's name for a key that gives no character, and the script's name for
// it (platform/host/script.cpp): each backend lists its own (SDL_KEYNAMES,
// WEB_KEYNAMES), ended by a row of nulls.
struct host_keyname {
  const char *host, *script;
};
// A key that gives no character (Escape, Enter, the arrows, F1 to F12 ...),
// by the name the host gives it, looked up in the backend's table: the BIOS
// key it makes, 0 plus the scan code for an extended key. F1 to F12 need no
// row. False for any other key.
bool host_key(const host_keyname *table, const char *name, int *ascii, int *scan);
// Typed text (UTF-8): each character the BIOS buffer knows, with the scan
// code of its US key, through post; others are passed over.
void host_text(const char *utf8, void (*post)(int ascii, int scan));
