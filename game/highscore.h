// The high-score table: ten results kept in "quintrel.sco", shown on a panel,
// with a typed name for a result that beats an entry.
#pragma once
#include <cstddef>
#include <cstdint>

// One entry; on disk 17 bytes, little-endian: name 11, score 4, level 1, mark 1.
struct hsentry {
  char name[11];   // up to 10 characters and a NUL at byte 10
  uint32_t score;
  uint8_t level;
  char mark;       // first letter of the speed name, '-' in a fresh table
};
constexpr int HSREC = 17;
constexpr int HSFILE = 10 * HSREC;

extern char (&name)[11];  // the name being edited: 10 characters and a NUL

void defaultentry(hsentry &e);  // "Quin-Wimp!", 0, 0, '-'
void packentry(const hsentry &e, uint8_t *rec);
void unpackentry(const uint8_t *rec, hsentry &e);
// The table from the first bytes of a score file (got of them, at most HSFILE
// read): a record the bytes do not hold in full gives the default entry.
void parsescores(const uint8_t *buf, size_t got, hsentry *t);
// Reads the table from the score file. A record the file does not hold in
// full, or a file that cannot be read, gives the default entry. Returns 1
// when the file could be opened.
uint8_t readscores(hsentry *t);
// The table as the score file holds it, into HSFILE bytes at buf.
void packscores(const hsentry *t, uint8_t *buf);
// Writes the table to the score file where it stands, so that the file is
// always the old or the new whole table (pc_savefile). When it cannot, the old
// file stays and notsaved says why. Returns 1 when the table was written. The
// table panel enters its results through pc_updatesave instead (dohighscore),
// into the file as other games sharing it have left it.
uint8_t writescores(const hsentry *t);
// The line "high scores not saved: REASON" on the terminal.
void notsaved(const char *why);
// The row of the table a result enters at: the first whose score is strictly
// smaller; 10 when it enters nowhere.
uint8_t scorerow(const hsentry *t, uint32_t s);
void printrow(const hsentry *t, uint8_t i);

void getname(uint8_t row);
// The table panel: with allow, a result that beats an entry is entered with
// a typed name. The table shows as the file held it when the panel came up;
// the result is entered into the file as it is when the name is done, so a
// result another game sharing the file saved meanwhile stays in it.
void dohighscore(uint8_t allow);

void resethighscore();  // name and the blink colour back to load values (tests)
