// The machine follows the backend's rules, not a flag of its own: time of
// day, environment, input that can run out, the contact points' input and
// who hears the sound all come from the table attached; the headless table
// and the window's differ exactly where a run's files depend on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/headless/headless.h"
#include "platform/host/live.h"
#include "platform/machine/backend.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/pc.h"

namespace {

struct backendrules : ::testing::Test {
  pc_options saved;
  void SetUp() override {
    saved = PCOPT;
    PCOPT = pc_options{};
    pc_reset();
  }
  void TearDown() override {
    pc_reset();
    PCOPT = saved;
  }
};

void nowait(int64_t) {}
uint32_t daytime() { return 123456789; }
void noon(struct tm *tm) { memset(tm, 0, sizeof *tm); }
const char *hostenv(const char *name) { return !strcmp(name, "BLASTER") ? "A240 I7 D3" : nullptr; }
int POLLS;
void countpoll() { POLLS++; }
bool heard() { return true; }

pc_backend minimal() {
  pc_backend b{};
  b.name = "test";
  b.wait_until = nowait;
  b.timeofday = daytime;
  b.calendar = noon;
  return b;
}

TEST_F(backendrules, TimeOfDayIsTheBackendsUnlessASeedIsGiven) {
  struct {
    bool seed_given;
    uint32_t seed;
    bool attached;
    uint32_t want;
  } cases[] = {
      {false, 7, true, 123456789},  // the backend's clock
      {true, 7, true, 7},           // --seed wins over it
      {true, 0, true, 0},           // even a seed of 0
      {false, 9, false, 9},         // a bare machine (the tests') gives the seed
  };
  for (auto &c : cases) {
    pc_reset();
    PCOPT.seed_given = c.seed_given;
    PCOPT.seed = c.seed;
    if (c.attached) pc_set_backend(minimal());
    EXPECT_EQ(timeofday(), c.want) << c.seed_given << " " << c.seed << " " << c.attached;
    EXPECT_EQ(pc_told_timeofday(), c.want);
  }
}

TEST_F(backendrules, EnvironmentIsEnvFirstThenTheBackendsOwn) {
  pc_backend b = minimal();
  pc_set_backend(b);
  EXPECT_EQ(getenv_dos("BLASTER"), nullptr);  // a backend without an environment: none
  b.getenv = hostenv;
  pc_set_backend(b);
  EXPECT_STREQ(getenv_dos("BLASTER"), "A240 I7 D3");
  PCOPT.env = {"BLASTER=A220 D1"};
  EXPECT_STREQ(getenv_dos("BLASTER"), "A220 D1");  // --env before the host's
  EXPECT_EQ(getenv_dos("BLAST"), nullptr);
  // the headless backend never looks at the host's environment
  setenv("QUINTREL_TEST_ENV", "set", 1);
  pc_set_backend(headless_backend());
  EXPECT_EQ(getenv_dos("QUINTREL_TEST_ENV"), nullptr);
  unsetenv("QUINTREL_TEST_ENV");
}

TEST_F(backendrules, ContactPointsPollOnlyABackendThatAsks) {
  pc_backend b = minimal();
  pc_set_backend(b);
  POLLS = 0;
  inportb(0x3DA);
  kbhit();
  EXPECT_EQ(POLLS, 0);
  b.poll = countpoll;
  pc_set_backend(b);
  inportb(0x3DA);
  outportb(0x80, 0);
  kbhit();
  EXPECT_EQ(POLLS, 3);
}

TEST_F(backendrules, SoundIsHeardWhereTheBackendSaysAndNeverWithNosound) {
  pc_backend b = minimal();
  pc_set_backend(b);
  EXPECT_FALSE(pc_sound_heard());
  b.sound_heard = heard;
  pc_set_backend(b);
  EXPECT_TRUE(pc_sound_heard());
  PCOPT.nosound = true;
  EXPECT_FALSE(pc_sound_heard());
  PCOPT.nosound = false;
  pc_set_backend(headless_backend());
  EXPECT_FALSE(pc_sound_heard());  // headless: only into --audio-out's file
  PCOPT.audio_out = "x.wav";
  EXPECT_TRUE(pc_sound_heard());
}

// A scripted backend's used-up script ends the run where the program waits
// for the player; any other backend's input may still come.
TEST_F(backendrules, OnlyAScriptedBackendEndsWhenItsInputIsUsedUp) {
  pc_backend b = minimal();
  pc_set_backend(b);
  pc_inputwait();  // returns: the window's player may still press a key
  pc_event e{5, EV_KEY, 'a', 30, ""};
  EXPECT_EXIT(
      {
        pc_set_backend(headless_backend());
        pc_post(e);
        pc_inputwait();  // still an event queued: returns
        fprintf(stderr, "went on\n");
        for (int i = 0; i < 2000 && kbhit() == 0; i++) hlt();  // the key arrives, the queue empties
        getch();
        pc_inputwait();
        exit(0);
      },
      ::testing::ExitedWithCode(5), "went on");
}

TEST(BackendTables, EveryBackendFillsItsRequiredEntriesAndOnlyLiveOnesHaveFolders) {
  const pc_backend *tables[] = {&headless_backend(), &live_backend()};
  for (const pc_backend *b : tables) {
    ASSERT_NE(b->name, nullptr);
    EXPECT_NE(b->wait_until, nullptr) << b->name;
    EXPECT_NE(b->timeofday, nullptr) << b->name;
    EXPECT_NE(b->calendar, nullptr) << b->name;
  }
  const pc_backend &h = headless_backend(), &w = live_backend();
  EXPECT_STREQ(h.name, "headless");
  EXPECT_TRUE(h.scripted);
  EXPECT_EQ(h.now, nullptr);  // the virtual clock
  EXPECT_EQ(h.savehome, nullptr);
  EXPECT_EQ(h.confighome, nullptr);
  EXPECT_EQ(h.getenv, nullptr);
  EXPECT_STREQ(w.name, "sdl");
  EXPECT_FALSE(w.scripted);
  EXPECT_NE(w.now, nullptr);
  ASSERT_NE(w.savehome, nullptr);
  ASSERT_NE(w.confighome, nullptr);
  if (!w.savehome().empty()) {
    EXPECT_NE(w.savehome(), w.confighome());
  }
  EXPECT_NE(w.poll, nullptr);
}

// Headless, the screenshots' calendar is --seed's moment moved on by the
// virtual clock, in UTC, whatever the machine's own clock or zone.
TEST_F(backendrules, HeadlessCalendarIsTheSeedsMomentOnTheVirtualClock) {
  PCOPT.seed = 86400 * 365;  // 1971-01-01 00:00:00
  pc_set_backend(headless_backend());
  struct tm tm {};
  headless_backend().calendar(&tm);
  EXPECT_EQ(tm.tm_year, 71);
  EXPECT_EQ(tm.tm_yday, 0);
  EXPECT_EQ(tm.tm_sec, 0);
  while (pc_now() < 2 * PC_PITHZ) hlt();  // two seconds of the virtual clock
  headless_backend().calendar(&tm);
  EXPECT_EQ(tm.tm_sec, 2);
}

}  // namespace
