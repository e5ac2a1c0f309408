// The run's options: what the command line (platform/host/options.cpp) and
// the settings file (platform/host/settings.cpp) set before the machine
// starts. Read by the machine, the sound devices, the host and the backends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct pc_options {
  bool fullscreen = false;
  bool grab = false;
  bool nosound = false;
  bool nomouse = false;
  bool exit_report = false;  // tell on stderr how the machine was left
  bool seed_given = false;
  uint32_t seed = 0;
  std::string data = ".";
  bool data_given = false;  // --data on the command line (else places_settle looks)
  std::string save;  // empty: the data directory
  int64_t max_ticks = -1;
  std::string script;
  std::string audio_out;
  std::string record;  // live: write the input log as a script
  std::string frame_log;  // live: one line per presented frame (for the benchmark)
  std::vector<std::string> env;  // NAME=VALUE for the program's environment
  // The player's settings (platform/host/settings.cpp): the settings file's
  // values unless the command line gave them (named in `given`).
  int scaling = 0;   // 0 sharp (integer, then smooth), 1 integer only, 2 smooth
  int aspect = 0;    // 0 4:3, 1 square pixels
  int volume = 100;  // percent, applied in the mixer
  double mouse_speed = 1.0;  // relative (grabbed) mouse motion
  bool gamepad = true;
  // The player's buttons (platform/host/buttons.h): the mouse button that is
  // the program's left (fire) and its right (nuke): 0 left, 1 right, 2 middle;
  // the pad's buttons for fire, nuke, space and ESC, as PADKEYS indices.
  int fire_button = 0, nuke_button = 1;
  int padmap[4] = {0, 1, 4, 5};
  int winw = 960, winh = 720;  // the window's size at start
  int palette = 0;             // 0 standard, 1 contrast: which of the data set's PD files the opener gives
  std::string scores_server;   // the world table's address; empty: nothing is sent
  std::string config;          // --config FILE
  bool noconfig = false;       // --no-config
  std::vector<std::string> given;
};
extern pc_options PCOPT;
