// The score server's readers (server/upload.h): what it accepts of an
// upload, a claim and a verifier's output.
#include <gtest/gtest.h>

#include "server/upload.h"

// Table-driven checks of the functions that turn untrusted text into values: a recording's body,
// the score claimed for it and the line a verifier prints. A table's row pairs an input with the
// expected answer, and a loop passes it to the function and names the input when the answer
// differs. The tests share no state except this constant, a minimal valid header, so they can run
// in any order. Cases are built by adding lines to it, which leaves the added line as the cause of
// a different outcome.
static const std::string HEADER = "# a recorded session\n# replay version=quintrel 1.0.0\n# replay data=0123456789abcdef\n# replay seed=7\n";

// A refusal must also give the right reason: `why` is searched for a fragment of the message, so
// the rest of the wording may change. Without that check, a body refused for an unrelated fault
// would still pass.
TEST(ScoresUpload, BodiesAcceptedAndRefused) {
  struct c { const char *what; std::string body; size_t max; bool ok; const char *why; };
  // Each bad body should break just one rule. The overlong line gets a bound of 1 << 20 so that
  // the size check cannot refuse it first, and the NUL case passes its length, 9, because a plain
  // C string would end at the NUL. The bound itself is inclusive: the filler brings that body to
  // 4097 bytes against 4096.
  const c cases[] = {
    {"a header and events", HEADER + "10 key space\n", 4096, true, ""},
    {"CRLF lines", "# replay version=v1\r\n# replay data=0123456789abcdef\r\n5 key a\r\n", 4096, true, ""},
    {"empty", "", 4096, false, "empty"},
    {"one byte over the bound", std::string(HEADER + std::string(4096 - HEADER.size() + 1, '#')), 4096, false, "too large"},
    {"no version", "# replay data=0123456789abcdef\n5 key a\n", 4096, false, "no '# replay version="},
    {"no data set", "# replay version=v1\n5 key a\n", 4096, false, "no data set"},
    {"a version after the first event", "# replay data=0123456789abcdef\n5 key a\n# replay version=v1\n", 4096, false, "no '# replay version="},
    {"two versions", "# replay version=a\n# replay version=b\n# replay data=0123456789abcdef\n", 4096, false, "second version"},
    {"data not hex", "# replay version=a\n# replay data=0123456789abcdeg\n", 4096, false, "16 hex"},
    {"data too short", "# replay version=a\n# replay data=0123\n", 4096, false, "16 hex"},
    {"a NUL byte", HEADER + std::string("5 key a\0\n", 9), 4096, false, "control byte"},
    {"an escape byte", HEADER + "5 text \x1b[2J\n", 4096, false, "control byte"},
    {"an escaped control byte in the version", "# replay version=a%0Ab\n# replay data=0123456789abcdef\n", 4096, false, "plain text"},
    {"an empty version", "# replay version=\n# replay data=0123456789abcdef\n", 4096, false, "bad version"},
    {"a line too long", HEADER + std::string(UPLOAD_MAXLINE + 1, 'x') + "\n", 1 << 20, false, "longer than"},
  };
  for (const c &k : cases) {
    upload_info info;
    std::string why;
    EXPECT_EQ(upload_check(k.body, k.max, info, why), k.ok) << k.what << ": " << why;
    if (!k.ok) {
      EXPECT_NE(why.find(k.why), std::string::npos) << k.what << ": " << why;
    }
  }
}

// %20 comes back as a space, while the data set stays text, so its leading zeros survive.
TEST(ScoresUpload, ReadsTheVersionUnescapedAndHashesTheBytes) {
  upload_info info;
  std::string why;
  ASSERT_TRUE(upload_check("# replay version=quintrel%201.0\n# replay data=00000000000000ff\n", 4096, info, why)) << why;
  EXPECT_EQ(info.version, "quintrel 1.0");
  EXPECT_EQ(info.data, "00000000000000ff");
}

// The hash identifies the game played, not the file: header settings and events count, while
// comments, blank lines, line endings and the trailer do not. A copy with an edited score, 99999
// for 10, therefore still matches the original.
TEST(ScoresUpload, OneGameOneHash) {
  const std::string game = HEADER + "150 key space\n160 text ab\n";
  const std::string trailer = "# replay end=900\n# replay exit=0\n# replay result=score=10 level=1 shots=2 hits=1 name=AB\n";
  const std::string same[] = {
    game + trailer,
    game,                                                              // cut short: no trailer
    game + "# replay end=900\n# replay exit=0\n# replay result=score=99999 level=9 shots=2 hits=1 name=AB\n",  // a forged result
    "# another comment\n" + game + "\n\n" + trailer,                  // comments and blank lines
    [&] { std::string s; for (char c : game + trailer) { if (c == '\n') s += '\r'; s += c; } return s; }(),  // CRLF
  };
  // Some of these lack the trailer, which is harmless because the trailer does not count: only the
  // changed seed, argument, tick, text or order can make the hash differ.
  const std::string other[] = {
    HEADER + "150 key space\n160 text ac\n" + trailer,                 // another event
    HEADER + "151 key space\n160 text ab\n" + trailer,                 // another tick
    "# replay version=quintrel 1.0.0\n# replay data=0123456789abcdef\n# replay seed=8\n150 key space\n160 text ab\n",  // another seed
    HEADER + "# replay arg=-cirzo\n150 key space\n160 text ab\n",     // another argument
    HEADER + "160 text ab\n150 key space\n",                          // another order
  };
  std::string h = game_hash(same[0]);
  for (auto &s : same) EXPECT_EQ(game_hash(s), h) << s;
  for (auto &o : other) EXPECT_NE(game_hash(o), h) << o;
}

TEST(ScoresUpload, Sha256KnownValues) {
  // A null digest means only the length is checked. The sizes sit around SHA-256's 64-byte block:
  // padding needs at least 9 bytes, so 55 + 9 just fits one block, 56 spills into a second, and 64
  // leaves all the padding to a block of its own.
  const std::pair<std::string, const char *> cases[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {std::string(55, 'x'), nullptr}, {std::string(56, 'x'), nullptr}, {std::string(64, 'x'), nullptr},
  };
  for (auto &c : cases) {
    std::string h = sha256_hex(c.first);
    EXPECT_EQ(h.size(), 64u);
    if (c.second) {
      EXPECT_EQ(h, c.second) << c.first.size() << " bytes";
    }
  }
  // the padding's edge cases differ from each other
  EXPECT_NE(sha256_hex(std::string(55, 'x')), sha256_hex(std::string(56, 'x')));
}

TEST(ScoresUpload, Claims) {
  // The top value is the largest unsigned 32-bit number. Leading zeros are allowed, here within
  // ten digits. Starting `v` at -1 exposes a success that never stored anything.
  const std::pair<const char *, int64_t> good[] = {{"0", 0}, {"12340", 12340}, {"4294967295", 4294967295LL}, {"0000000001", 1}};
  for (auto &g : good) {
    int64_t v = -1;
    EXPECT_TRUE(parse_claim(g.first, v)) << g.first;
    EXPECT_EQ(v, g.second) << g.first;
  }
  // Only bare digits pass: no sign, space, exponent or hex prefix. 4294967296 is one past the
  // range. What a refusal leaves in `v` is not checked.
  for (const char *b : {"", "-1", "4294967296", "12345678901", "1e3", " 5", "5 ", "0x10", "+3"}) {
    int64_t v = -1;
    EXPECT_FALSE(parse_claim(b, v)) << b;
  }
}

// The last result line wins, whatever text precedes it, and it needs no final newline. The format
// is strict: fields are separated by one space, and nothing may come before `score=`.
TEST(ScoresUpload, ResultLines) {
  struct c { std::string out; bool ok; int64_t score, level, shots, hits, ticks; const char *name; };
  // `ticks` is optional and reads as -1 when absent. `name=` must be there but may be empty, and
  // it runs to the end of the line, so "A B" keeps its space while a CR is dropped. The zeros in
  // refused rows are fillers, never compared.
  const c cases[] = {
    {"score=720 level=1 shots=43 hits=7 name=\n", true, 720, 1, 43, 7, -1, ""},
    {"boot text\nscore=12340 level=3 shots=210 hits=96 name=NAME\n", true, 12340, 3, 210, 96, -1, "NAME"},
    {"score=5 level=1 shots=2 hits=1 ticks=900 name=A B\n", true, 5, 1, 2, 1, 900, "A B"},
    {"score=1 level=1 shots=1 hits=1 name=X\nscore=2 level=2 shots=2 hits=2 name=Y", true, 2, 2, 2, 2, -1, "Y"},  // the last one
    {"score=1 level=1 shots=1 hits=1 name=X\r\n", true, 1, 1, 1, 1, -1, "X"},
    {"", false, 0, 0, 0, 0, 0, ""},
    {"tick limit reached\n", false, 0, 0, 0, 0, 0, ""},
    {"score=1 level=1 shots=1 name=X\n", false, 0, 0, 0, 0, 0, ""},
    {"score=-1 level=1 shots=1 hits=1 name=X\n", false, 0, 0, 0, 0, 0, ""},
    {"score=1 level=1 shots=1 hits=1\n", false, 0, 0, 0, 0, 0, ""},
    {"score=1234567890123 level=1 shots=1 hits=1 name=X\n", false, 0, 0, 0, 0, 0, ""},
    {" score=1 level=1 shots=1 hits=1 name=X\n", false, 0, 0, 0, 0, 0, ""},
    {"score=1  level=1 shots=1 hits=1 name=X\n", false, 0, 0, 0, 0, 0, ""},
  };
  for (const c &k : cases) {
    verify_result r;
    ASSERT_EQ(parse_result(k.out, r), k.ok) << k.out;
    if (!k.ok) continue;
    EXPECT_EQ(r.score, k.score) << k.out;
    EXPECT_EQ(r.level, k.level) << k.out;
    EXPECT_EQ(r.shots, k.shots) << k.out;
    EXPECT_EQ(r.hits, k.hits) << k.out;
    EXPECT_EQ(r.ticks, k.ticks) << k.out;
    EXPECT_EQ(r.name, k.name) << k.out;
  }
}

TEST(ScoresUpload, NamesCutAndCleaned) {
  // Names are cut to ten characters, and trailing spaces go. Replacement works byte by byte, so a
  // two-byte UTF-8 letter becomes two question marks. Markup characters pass through unchanged.
  const std::pair<std::string, const char *> cases[] = {
    {"AB", "AB"}, {"ABCDEFGHIJ", "ABCDEFGHIJ"}, {"ABCDEFGHIJK", "ABCDEFGHIJ"}, {"", ""},
    {"A\xc3\xa9Z", "A??Z"}, {"<b>&", "<b>&"}, {"TRAIL   ", "TRAIL"}, {"\x01\x7f", "??"},
  };
  for (auto &c : cases) EXPECT_EQ(clean_name(c.first), c.second) << c.first;
}

TEST(ScoresUpload, TheTrailersEndTick) {
  // -1 means no usable end tick. The number must fill the rest of the line, so "12x" gives -1
  // rather than 12, and of two valid end lines the later counts.
  const std::pair<std::string, int64_t> cases[] = {
    {HEADER + "5 key a\n# replay end=7159\n# replay exit=0\n", 7159},
    {HEADER + "5 key a\n", -1},
    {HEADER + "# replay end=\n", -1},
    {HEADER + "# replay end=12x\n", -1},
    {HEADER + "# replay end=10\n# replay end=20\n", 20},
  };
  for (auto &c : cases) EXPECT_EQ(replay_end_tick(c.first), c.second) << c.first;
}
