// Where the data set is read from and where the game writes, when the
// command line does not say: found once by main() after the options.
#pragma once
#include <string>

#include "platform/machine/backend.h"

// Whether dir holds the data set (its standard palette is there).
bool places_hasdata(const std::string &dir);
// Called by main() once the options are read, with the backend it is about
// to start: without --data, the current directory when it holds the data set
// (as the DOS program expected), else ../share/quintrel95 beside the binary
// (an install under any prefix), else data/ beside it (the build tree).
// Without --save, the run saves in the backend's save folder (made when
// missing); a backend with none (headless) saves beside the data, so it never
// reads the player's scores.
void places_settle(const pc_backend &b);
// When the data folder of the run holds no data set: a line saying where it
// was looked for (the folders places_settle tried, or --data's); else "".
// Called by main() as the program ends on a fatal error, after the program's
// own line ("Can't open GD file: ..."), which names only the file.
std::string places_nodata();
