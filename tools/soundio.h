// Sound files for quintool: WAV in and out (libsndfile), resampling
// (libsamplerate), and the .dig files of the game.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads any WAV (or other format libsndfile knows), mixed down to mono,
// as floats in -1..1 at its own rate.
bool readsound(const std::string &path, std::vector<float> &mono, int &rate, std::string &err);
// Resamples with a band-limited sinc converter; rate in, rate out.
bool resample(const std::vector<float> &in, int from, int to, std::vector<float> &out, std::string &err);
// Floats in -1..1 to unsigned 8-bit samples (128 is silence), rounded and
// clamped.
std::vector<uint8_t> tou8(const std::vector<float> &s);
// Writes unsigned 8-bit mono samples as a WAV file at the given rate.
bool writewavu8(const std::string &path, const std::vector<uint8_t> &s, int rate, std::string &err);
// Writes and reads .dig files (scrambled by position, see drivers/digfile.h).
bool writedig(const std::string &path, const std::vector<uint8_t> &samples, std::string &err);
bool readdig(const std::string &path, std::vector<uint8_t> &samples, std::string &err);
// Reads a whole file; false with err when it cannot be read.
bool readbytes(const std::string &path, std::vector<uint8_t> &out, std::string &err);
bool writebytes(const std::string &path, const std::vector<uint8_t> &data, std::string &err);
