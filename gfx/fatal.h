// The program's one way out on an error it cannot go on from, as the file
// readers of the graphics module and the dot dissolve see it.
#pragma once

// Gives the timer back, returns to text mode, prints first and second on one
// line and ends the program with exit code 1. Called when a picture, palette,
// swap or archive file cannot be read and when memory runs out. Defined by the
// game (game/error.cpp); the fuzz targets put one of their own in its place.
[[noreturn]] void doERROR(const char *first, const char *second);
