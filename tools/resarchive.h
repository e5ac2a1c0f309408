// The resource archive: a text index BASE.rd of "LENGTH OFFSET NAME" lines
// and a data file BASE.res holding the entries' bytes at those offsets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ResEntry {
  int32_t length = 0, offset = 0;
  std::string name;
};

// Writes BASE.rd and BASE.res from the files, each entry named by the file's
// name without its directory. Refuses names with blanks or over 79 characters.
bool respack(const std::string &base, const std::vector<std::string> &files, std::string &err);
// Reads and checks BASE.rd (three fields per entry, lengths and offsets that
// lie inside BASE.res).
bool reslist(const std::string &base, std::vector<ResEntry> &out, std::string &err);
// The bytes of the first entry called name.
bool resextract(const std::string &base, const std::string &name, std::vector<uint8_t> &out, std::string &err);
// Parses index text; resbytes is the size of the data file.
bool resparse(const std::string &text, long resbytes, std::vector<ResEntry> &out, std::string &why);
