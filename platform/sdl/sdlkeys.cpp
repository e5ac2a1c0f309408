/*
 * Pairs SDL's key names with the host's short ones; Return and Keypad Enter share one, and the
 * null row stays last.
 */
#include "platform/sdl/sdlkeys.h"

const host_keyname SDL_KEYNAMES[] = {
    {"Escape", "esc"},   {"Return", "enter"}, {"Keypad Enter", "enter"}, {"Backspace", "backspace"},
    {"Tab", "tab"},      {"Up", "up"},        {"Down", "down"},          {"Left", "left"},
    {"Right", "right"},  {"Home", "home"},    {"End", "end"},            {"PageUp", "pgup"},
    {"PageDown", "pgdn"}, {"Insert", "ins"},  {"Delete", "del"},         {nullptr, nullptr}};
