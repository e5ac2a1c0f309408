// GD and PD files for the converter.
#include "tools/gdfiles.h"

#include "gfx/gdformat.h"
#include "tools/soundio.h"
#include "tools/refuse.h"

// The canvas is assigned after the last check, so a refused file leaves the caller's picture as it
// was.
bool readgdfile(const std::string &path, Canvas &c, std::string &err) {
  std::vector<uint8_t> b;
  if (!readbytes(path, b, err)) return false;
  gdpicture pic;
  if (!gdparse(b.data(), b.size(), pic)) return refuse(err, path + ": not a GD (type 0) file");
  // Must come before the pixel count check, whose message subtracts GDHEAD from an unsigned size.
  if (b.size() < GDHEAD) return refuse(err, path + ": too short for a GD header");
  if (pic.info.pixels == 0) return refuse(err, path + ": a GD picture with no pixels");
  // Refuses a file that is too short; bytes beyond the stated pixel count pass this test.
  if (b.size() < GDHEAD + pic.info.pixels)
    return refuse(err, path + ": shorter than its header says (" + std::to_string(b.size() - GDHEAD) + " of " +
                       std::to_string(pic.info.pixels) + " pixel bytes)");
  c = Canvas(pic.info.width, pic.info.height);
  c.px = pic.pixels;
  return true;
}

bool writegdfile(const std::string &path, const Canvas &c, std::string &err) {
  if (c.w <= 0 || c.h <= 0 || c.w % 2 || c.h % 2)
    return refuse(err, path + ": a GD picture must have an even width and height (this one is " + std::to_string(c.w) +
                       " x " + std::to_string(c.h) + ")");
  if (c.w > GDMAXSIDE || c.h > GDMAXSIDE) return refuse(err, path + ": a GD picture is at most 510 x 510");
  return writebytes(path, gdserialize(c.w, c.h, c.px.data()), err);
}

bool readpdfile(const std::string &path, Palette &p, std::string &err) {
  std::vector<uint8_t> b;
  if (!readbytes(path, b, err)) return false;
  // The palette is parsed straight into p, so a refusal further down can leave p changed.
  size_t n = palparse(b.data(), b.size(), p.rgb);
  if (n < PALBYTES) return refuse(err, path + ": a palette is 768 bytes, this file has " + std::to_string(n));
  if (!palvalid(p.rgb)) {
    // Finds the first bad byte to name its colour. Three bytes make a colour, so byte 7 belongs to
    // colour 7 / 3 = 2.
    for (size_t i = 0; i < PALBYTES; i++)
      if (p.rgb[i] > 63)
        return refuse(err, path + ": colour " + std::to_string(i / 3) + " has a value above 63 (" +
                           std::to_string(p.rgb[i]) + "): not a 6-bit palette");
  }
  return true;
}

bool writepdfile(const std::string &path, const Palette &p, std::string &err) {
  // Checked before writing, so a bad palette does not touch an existing file.
  if (!palvalid(p.rgb)) return refuse(err, path + ": palette values must be 0..63");
  return writebytes(path, palserialize(p.rgb), err);
}
