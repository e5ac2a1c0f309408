// Every file of the data set: what it is, how big it may be, and which
// palette shows it. build-assets checks its output against this list and the
// contact sheet lays the set out from it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// SPRITE and SCREEN pictures have exactly w x h pixels, a PICTURE at most.
enum DataKind { SPRITE, PICTURE, SCREEN, PALETTEFILE, SOUNDFILE };

struct DataFile {
  std::string name;
  DataKind kind;
  int w, h;          // exact for sprites and full screens, at most for pictures
  uint32_t limit;    // sounds: the slot's length limit
  std::string pal;   // the palette a picture is shown with
};

const std::vector<DataFile> &datafiles();
