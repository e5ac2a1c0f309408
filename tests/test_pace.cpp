// The presenting rhythm of the live backend against simulated displays: the
// machine's 70 frames a second, a display of each rate with or without a
// present that waits for its refresh. No real time is involved.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/view/pace.h"

namespace {

const int64_t SEC = 1000000000;
int64_t arrival(int64_t k) { return k * SEC / 70; }  // frame k's retrace

struct shown {
  int64_t frame, at;  // which frame, and when the display showed it
};

// Two seconds of the display thread: it looks at each frame's arrival and at
// the moment the pacer names, and presents when told. A present that waits
// (vsync) returns at the display's next refresh after it was issued (the
// refreshes fall at phase + j periods); one that does not takes 0.2 ms.
std::vector<shown> simulate(int hz, bool vsync, double phase) {
  pacer p;
  pace_setup(p, hz);
  const int64_t refresh = hz ? SEC / hz : 0, off = (int64_t)(phase * refresh);
  std::vector<shown> out;
  int64_t t = 0, pending = -1, k = 0;
  while (t < 2 * SEC) {
    while (arrival(k) <= t) pending = k++;
    if (pending < 0) {
      t = arrival(k);
      continue;
    }
    int64_t w = pace_wait(p, t);
    if (w) {
      EXPECT_GT(w, t);
      t = std::min(w, arrival(k));
      continue;
    }
    int64_t done = t + 200000;
    if (vsync && hz) done = t < off ? off : off + ((t - off) / refresh + 1) * refresh;
    out.push_back({pending, done});
    pending = -1;
    pace_shown(p, t, done);
    t = done;
  }
  return out;
}

struct paced {
  int hz;
  bool vsync;
  double phase;      // of the display's refreshes, in periods
  bool everyframe;   // each frame shown once; else one present a refresh
};

// The window from 0.5 s to 1.5 s: the presents in it and the frames they show.
TEST(Pace, ShowsTheFramesEachDisplayCanShow) {
  const paced cases[] = {
      {0, false, 0, true},    {0, true, 0, true},     {70, true, 0.3, true},  {70, true, 0.9, true},
      {75, true, 0.5, true},  {144, true, 0.2, true}, {144, false, 0, true},  {60, true, 0.1, false},
      {60, true, 0.7, false}, {60, false, 0, false},  {50, true, 0.4, false},
  };
  for (const paced &c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz" << (c.vsync ? " vsync" : "") << " phase " << c.phase);
    std::vector<shown> all = simulate(c.hz, c.vsync, c.phase), in;
    for (const shown &s : all)
      if (s.at >= SEC / 2 && s.at < 3 * SEC / 2) in.push_back(s);
    for (size_t i = 1; i < all.size(); i++) ASSERT_GT(all[i].frame, all[i - 1].frame) << "a frame shown twice or late";
    int64_t refresh = c.hz ? SEC / c.hz : SEC / 70;
    for (const shown &s : all) EXPECT_LE(s.at - arrival(s.frame), 2 * refresh) << "frame " << s.frame;
    if (c.everyframe) {
      EXPECT_EQ(all.size(), (size_t)140) << "every frame of the two seconds";
      EXPECT_EQ(in.size(), 70u);
      for (const shown &s : all)
        EXPECT_LE(s.at - arrival(s.frame), c.vsync && c.hz ? refresh : 200000) << "frame " << s.frame;
    } else {
      // the display's rate, never half the machine's
      EXPECT_GE((int)in.size(), c.hz - 1);
      EXPECT_LE((int)in.size(), c.hz + 1);
      for (size_t i = 1; i < all.size(); i++)
        EXPECT_GE(all[i].at - all[i - 1].at, refresh - 1000) << "two presents in one refresh";
      // each shows the newest frame there is a refresh before it is seen
      for (const shown &s : in) EXPECT_GE(arrival(s.frame + 1), s.at - refresh - 1000) << "frame " << s.frame;
    }
  }
}

// A still screen hands over nothing, and nothing is presented or waited for.
TEST(Pace, NothingWaitingMeansNoWait) {
  for (int hz : {0, 60, 144}) {
    pacer p;
    pace_setup(p, hz);
    EXPECT_EQ(pace_wait(p, 5 * SEC), 0) << hz << " Hz: the first frame after a still spell goes at once";
  }
}

}  // namespace
