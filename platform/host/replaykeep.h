// The replays kept in replays/ of the save directory: a file a game, named by
// when it began, its score and the name typed for it,
//   quintrel-20261221-101500-12340-NAME.qrp   (no -NAME for a score not in the table)
// written as quintrel-20261221-101500.qrp.part while the game runs. The last
// REPLAY_KEEP are kept, and every older one whose score and name stand in the
// high-score table, for as long as they stand there.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t REPLAY_KEEP = 20;

// An entry of the score file (game/highscore.h has its format: ten records
// of 17 bytes, the name's 10 characters and a 0, the score in 4 bytes
// little-endian, the level, the speed's letter). A record the bytes do not
// hold in full is the fresh table's entry, as the program reads it.
struct replay_entry {
  std::string name;  // as typed: up to 10 characters, '.' where none was typed
  uint32_t score = 0;
  uint8_t level = 0;
  char mark = '-';
  bool operator==(const replay_entry &o) const {
    return name == o.name && score == o.score && level == o.level && mark == o.mark;
  }
};
std::vector<replay_entry> replay_table(const std::vector<uint8_t> &bytes);
// The first 170 bytes of the score file at path; false when there is none.
bool replay_readscores(const std::string &path, std::vector<uint8_t> &bytes);
// The entries of after that are not in before (each counted once): the
// results a session put into the table.
std::vector<replay_entry> replay_added(const std::vector<replay_entry> &before, const std::vector<replay_entry> &after);

// A name as the file's name carries it: the typed name without the dots that
// fill it out, each character but A-Z a-z 0-9 - _ as '_'.
std::string replay_safename(const std::string &typed);
// The kept file's name for a game begun at stamp (YYYYMMDD-HHMMSS).
std::string replay_filename(const std::string &stamp, uint32_t score, const std::string &typed);
// The score a kept file's name carries (a finished game's, from
// replay_filename); false for another name, or one without a score.
bool replay_scoreof(const std::string &file, uint32_t &score);
// The name of the file while the game runs.
std::string replay_partname(const std::string &stamp);

// Keeps dir's replays by the rule above and removes the rest; a file still
// being written (.part) counts as a game but no table entry keeps it. Files
// of other names are left alone. Returns the names removed.
std::vector<std::string> replay_prune(const std::string &dir, const std::vector<replay_entry> &table,
                                      size_t keep = REPLAY_KEEP);
