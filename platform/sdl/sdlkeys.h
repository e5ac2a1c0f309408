// The SDL window's names for the keys that give no character.
#pragma once
#include "platform/host/keys.h"

// By SDL_GetKeyName, ended by a row of nulls.
extern const host_keyname SDL_KEYNAMES[];
