// The one PNG writer: the screenshots of the `shot` verb, the window's shots
// and quintool's pictures all go through it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Writes a w x h picture, 8 bits a sample, rows top to bottom: channels 3
// (RGB), 4 (RGBA, alpha 0 transparent) or 1 (indices into plte, 256 colours of
// 8-bit RGB), to the stream f. Returns false with the reason in why (a failed
// write's own) when it cannot. Called by png_write and by the host's shots,
// which open their files themselves.
bool png_write_stream(FILE *f, int w, int h, int channels, const uint8_t *px, const uint8_t *plte,
                      std::string &why);
// The same into the file at file: something there that is no regular file
// (a FIFO, a directory) is refused, and a file that could not be written
// whole is removed. False with err "FILE: REASON". Called by png_write_rgb and
// by quintool.
bool png_write(const char *file, int w, int h, int channels, const uint8_t *px, const uint8_t *plte,
               std::string &err);
// An RGB picture, the reason dropped. Called by the SDL window's shots.
bool png_write_rgb(const char *file, const uint8_t *rgb, int w, int h);
