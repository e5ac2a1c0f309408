// The browser's names for the keys that give no character.
#pragma once
#include "platform/host/keys.h"

// By KeyboardEvent.key, ended by a row of nulls.
extern const host_keyname WEB_KEYNAMES[];
