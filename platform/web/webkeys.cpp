/*
 * Pairs the browser's key names with the host's short ones, ArrowUp with up; new rows must go
 * before the closing null row.
 */
#include "platform/web/webkeys.h"

const host_keyname WEB_KEYNAMES[] = {
    {"Escape", "esc"},        {"Enter", "enter"},     {"Backspace", "backspace"}, {"Tab", "tab"},
    {"ArrowUp", "up"},        {"ArrowDown", "down"},  {"ArrowLeft", "left"},      {"ArrowRight", "right"},
    {"Home", "home"},         {"End", "end"},         {"PageUp", "pgup"},         {"PageDown", "pgdn"},
    {"Insert", "ins"},        {"Delete", "del"},      {nullptr, nullptr}};
