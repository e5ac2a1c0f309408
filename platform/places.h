// Where the data set is read from and where the game writes, when the
// command line does not say: found once by main() after the options.
#pragma once
#include <string>

// The directory the running binary lies in ("" when it cannot be told).
std::string places_bindir();
// Whether dir holds the data set (its standard palette is there).
bool places_hasdata(const std::string &dir);
// $XDG_DATA_HOME/quintrel95 (~/.local/share/quintrel95) and
// $XDG_CONFIG_HOME/quintrel95 (~/.config/quintrel95); "" with no home at all.
std::string places_savehome();
std::string places_confighome();
// Makes dir and its parents; false when it cannot be made.
bool places_mkdirs(const std::string &dir);
// Called by main() once the options are read: without --data, the current
// directory when it holds the data set (as the DOS program expected), else
// ../share/quintrel95 beside the binary (an install under any prefix), else
// data/ beside it (the build tree). Without --save, a live run saves under
// places_savehome() (made when missing); a headless run beside the data, so
// it never reads the player's scores.
void places_settle();
