// quintool icon DATADIR SIZE OUT.png: the desktop icon, the player's ship
// sprite of the data set blown up with sharp pixels on a clear ground.
#pragma once
#include <string>

// SIZE from 12 to 1024; the ship's 12 x 12 frame is scaled by the largest
// whole factor that fits and centred. Called by the build for each size the
// install puts under share/icons/hicolor.
bool makeicon(const std::string &datadir, int size, const std::string &outpng, std::string &err);
