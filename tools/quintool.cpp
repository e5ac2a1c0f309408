// quintool: the converter between the game's data files and common formats,
// and the builder of the data set.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/digfile.h"
#include "tools/buildassets.h"
#include "tools/convert.h"
#include "tools/icon.h"
#include "tools/resarchive.h"
#include "tools/sheet.h"

// The dispatch in run does not read this text, so a new or changed command has to be entered in
// both places.
static const char *HELP =
    "usage: quintool COMMAND ARGS...\n"
    "\n"
    "Pictures and palettes\n"
    "  gd2png IN.gd PAL.pd OUT.png    a GD picture as an indexed PNG in the palette's colours\n"
    "  png2gd IN.png PAL.pd OUT.gd    an indexed PNG keeps its indices; a true-colour PNG takes\n"
    "                                 the nearest palette colour (transparent pixels become 0);\n"
    "                                 width and height must be even\n"
    "  pd2gpl IN.pd OUT.gpl           a palette as a GIMP palette (8-bit colours)\n"
    "  gpl2pd IN.gpl OUT.pd           a GIMP palette (up to 256 colours) as a palette file\n"
    "  pd2png IN.pd OUT.png           a palette as a 16 x 16 swatch\n"
    "Sounds (.dig: 11111 Hz, unsigned 8-bit mono, scrambled)\n"
    "  wav2dig IN.wav OUT.dig         any common WAV: mixed to mono, resampled to 11111 Hz\n"
    "  dig2wav IN.dig OUT.wav\n"
    "Resource archives (BASE.rd index and BASE.res data)\n"
    "  res pack BASE FILE...          entries named by the files' names\n"
    "  res list BASE\n"
    "  res extract BASE NAME OUT\n"
    "The data set\n"
    "  build-assets SRCDIR OUTDIR     makes every data file from the sources in SRCDIR\n"
    "  sheet DATADIR OUT.png          a contact sheet of every sprite, picture and palette\n"
    "  icon DATADIR SIZE OUT.png      the desktop icon (the ship) at SIZE x SIZE pixels\n"
    "\n"
    "Exit status 0 on success, 1 with a message on any error.\n";

// Returns the exit status, so callers can print and leave in one statement.
static int fail(const std::string &err) {
  fprintf(stderr, "quintool: %s\n", err.c_str());
  return 1;
}

// Expects at least one word, which main has checked: a[0] is the command and the rest its
// arguments. The chosen function reports through ok and err, and the result becomes the exit
// status. For icon, atoi turns a SIZE that is no number into 0, which makeicon refuses as below
// 12.
static int run(const std::vector<std::string> &a) {
  std::string err;
  // nargs leaves out the command itself: gd2png with 3 arguments needs 4 words. A known command
  // with the wrong count matches no branch and ends in the same message as an unknown one. The res
  // commands have a second word, so their branches test the count themselves; pack needs at least
  // one file, hence 4 words or more.
  auto is = [&](const char *cmd, size_t nargs) { return a[0] == cmd && a.size() == nargs + 1; };
  bool ok;
  if (is("gd2png", 3)) ok = gd2png(a[1], a[2], a[3], err);
  else if (is("png2gd", 3)) ok = png2gd(a[1], a[2], a[3], err);
  else if (is("pd2gpl", 2)) ok = pd2gpl(a[1], a[2], err);
  else if (is("gpl2pd", 2)) ok = gpl2pd(a[1], a[2], err);
  else if (is("pd2png", 2)) ok = pd2png(a[1], a[2], err);
  else if (is("wav2dig", 2)) ok = wav2dig(a[1], a[2], err);
  else if (is("dig2wav", 2)) ok = dig2wav(a[1], a[2], err);
  else if (is("build-assets", 2)) ok = buildassets(a[1], a[2], err);
  else if (is("sheet", 2)) ok = makesheet(a[1], a[2], err);
  else if (is("icon", 3)) ok = makeicon(a[1], atoi(a[2].c_str()), a[3], err);
  else if (a[0] == "res" && a.size() >= 4 && a[1] == "pack")
    ok = respack(a[2], std::vector<std::string>(a.begin() + 3, a.end()), err);
  else if (a[0] == "res" && a.size() == 3 && a[1] == "list") ok = reslistprint(a[2], err);
  else if (a[0] == "res" && a.size() == 5 && a[1] == "extract") ok = resextractfile(a[2], a[3], a[4], err);
  else return fail("unknown command or wrong number of arguments: " + a[0] + " (see quintool --help)");
  // The message in err is printed here alone, so commands need only fill it in and return false.
  return ok ? 0 : fail(err);
}

int main(int argc, char **argv) {
  // A call without a command is an error, so the help goes to stderr with status 1. Help that was
  // asked for goes to stdout with status 0 and can be piped.
  if (argc < 2) {
    fputs(HELP, stderr);
    return 1;
  }
  if (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h") || !strcmp(argv[1], "help")) {
    fputs(HELP, stdout);
    return 0;
  }
  // Leaves out the program's name, so the command becomes word 0.
  return run(std::vector<std::string>(argv + 1, argv + argc));
}
