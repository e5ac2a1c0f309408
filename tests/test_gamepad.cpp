// The gamepad: its script verbs, the mapping on the machine (pointer curve,
// buttons, keys), a pad game played headless and replayed from its record,
// and SDL's virtual joystick through the live backend's pad code.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/host/gamepad.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "platform/host/script.h"
#include "platform/sdl/sdlpad.h"
#include "platform/host/features.h"
#include "tests/harness.h"
#include "tests/test_events.h"

namespace {

struct mouse {
  int x, y, b;
};
mouse readmouse() {
  REGS16 r{3, 0, 0, 0};
  int86(0x33, &r, &r);
  return {r.cx, r.dx, r.bx};
}
// Runs the bare machine (no program) to a script tick.
void runto(int64_t tick) {
  while (pc_now() < tick * PC_SCRIPTTICK) hlt();
}
// An event at the next tick, and the machine run past it (the bare machine's
// waits may go several ticks at a time).
void next(pc_evkind kind, int a = 0, int b = 0) {
  int64_t t = pc_now() / PC_SCRIPTTICK + 1;
  postat(t, kind, a, b);
  runto(t + 1);
}
// The machine at power-on with the pointer put at (x, y) at tick 1.
void fresh(int x, int y) {
  pc_reset();
  host_attach();  // the pad's mapping is the host's
  postat(1, EV_MOUSE, x, y);
  runto(2);
}

}  // namespace

TEST(Gamepad, ScriptVerbsParseAndRecordAlike) {
  struct { const char *line; pc_evkind kind; int a, b; } good[] = {
      {"5 pad leftx -32768", EV_PAD, PAD_LEFTX, -32768},   {"5 pad lefty 32767", EV_PAD, PAD_LEFTY, 32767},
      {"5 pad righttrigger 9", EV_PAD, PAD_RIGHTTRIGGER, 9}, {"5 padbutton start 1", EV_PADBUTTON, PAD_START, 1},
      {"5 padbutton dpdown 0", EV_PADBUTTON, PAD_DPDOWN, 0}, {"5 screenshot", EV_SNAP, 0, 0},
  };
  for (auto &g : good) {
    std::vector<pc_event> ev;
    std::string err;
    ASSERT_TRUE(script_parse(g.line, ev, err)) << g.line << ": " << err;
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, g.kind) << g.line;
    EXPECT_EQ(ev[0].a, g.a) << g.line;
    EXPECT_EQ(ev[0].b, g.b) << g.line;
    EXPECT_EQ(script_line(ev[0]), g.line);  // what --record writes replays as it was
  }
  const char *bad[] = {"5 pad rightx 5",    "5 pad leftx 32768", "5 pad leftx",         "5 pad leftx 1 2",
                       "5 padbutton a 2",   "5 padbutton x 1",   "5 padbutton a",       "5 screenshot now",
                       "5 pad leftx 1.5"};
  for (const char *b : bad) {
    std::vector<pc_event> ev;
    std::string err;
    EXPECT_FALSE(script_parse(b, ev, err)) << b;
    EXPECT_EQ(err.compare(0, 14, "script line 1:"), 0) << err;
  }
}

// Full deflection crosses the field in about 0.6 s; a slight push or a tap
// of the d-pad moves a single pixel; the stick at rest moves nothing.
TEST(Gamepad, PointerCurveCrossesInAboutSixTenthsAndAimsByThePixel) {
  fresh(0, 100);
  postat(10, EV_PAD, PAD_LEFTX, 32767);
  int64_t t = 10;
  while (readmouse().x < 639 && t < 400) runto(++t);
  double secs = (t - 10) * 0.005;
  EXPECT_GT(secs, 0.5);
  EXPECT_LT(secs, 0.7);
  EXPECT_EQ(readmouse().y, 100);
  // the stick let go: the pointer stays
  postat(t + 1, EV_PAD, PAD_LEFTX, 0);
  runto(t + 2);
  mouse m = readmouse();
  runto(t + 100);
  EXPECT_EQ(readmouse().x, m.x);
  // a slight push (just past the dead zone) takes many ticks for one pixel
  fresh(320, 100);
  postat(10, EV_PAD, PAD_LEFTY, 7000);
  int firstmove = 0;
  for (int64_t k = 11; k < 200 && !firstmove; k++) {
    runto(k);
    if (readmouse().y != 100) firstmove = (int)k;
  }
  ASSERT_GT(firstmove, 0) << "a slight push never moved";
  EXPECT_EQ(readmouse().y, 101);
  EXPECT_GT(firstmove - 10, 20) << "too quick for aiming";
  // the d-pad: a tap is one pixel (two of the driver's half pixels across)
  fresh(320, 100);
  postat(10, EV_PADBUTTON, PAD_DPLEFT, 1);
  postat(14, EV_PADBUTTON, PAD_DPLEFT, 0);
  postat(20, EV_PADBUTTON, PAD_DPUP, 1);
  postat(21, EV_PADBUTTON, PAD_DPUP, 0);
  runto(40);
  EXPECT_EQ(readmouse().x, 318);
  EXPECT_EQ(readmouse().y, 99);
  // held, it runs on after its pause
  postat(50, EV_PADBUTTON, PAD_DPRIGHT, 1);
  runto(70);
  EXPECT_EQ(readmouse().x, 320);
  runto(150);
  EXPECT_GT(readmouse().x, 400);
  // the curve itself: rises with the push and with the time held
  EXPECT_LT(pad_speed(0.5, 100), pad_speed(1, 100));
  EXPECT_LT(pad_speed(1, 0), pad_speed(1, 39));
  EXPECT_EQ(pad_speed(1, 39), pad_speed(1, 400));
}

TEST(Gamepad, ButtonsAndTriggersAreTheMouseButtonsStartAndBackKeys) {
  struct { pc_evkind kind; int what, down, up; int bit; } cases[] = {
      {EV_PADBUTTON, PAD_A, 1, 0, 1},
      {EV_PADBUTTON, PAD_B, 1, 0, 2},
      {EV_PAD, PAD_RIGHTTRIGGER, 30000, 2000, 1},
      {EV_PAD, PAD_LEFTTRIGGER, 30000, 2000, 2},
  };
  for (auto &c : cases) {
    fresh(320, 100);
    next(c.kind, c.what, c.down);
    EXPECT_EQ(readmouse().b, c.bit) << c.what;
    next(c.kind, c.what, c.up);
    EXPECT_EQ(readmouse().b, 0) << c.what;
  }
  // A and the trigger together: the button stays down until both let go
  fresh(320, 100);
  next(EV_PADBUTTON, PAD_A, 1);
  next(EV_PAD, PAD_RIGHTTRIGGER, 32767);
  next(EV_PADBUTTON, PAD_A, 0);
  EXPECT_EQ(readmouse().b, 1);
  next(EV_PAD, PAD_RIGHTTRIGGER, 0);
  EXPECT_EQ(readmouse().b, 0);
  // the pad does not let go of a button the mouse holds
  fresh(320, 100);
  next(EV_DOWN, 2);
  next(EV_PADBUTTON, PAD_A, 1);
  next(EV_PADBUTTON, PAD_A, 0);
  EXPECT_EQ(readmouse().b, 2);
  // Start is space, Back is ESC, once a press
  fresh(320, 100);
  next(EV_PADBUTTON, PAD_START, 1);
  next(EV_PADBUTTON, PAD_START, 1);
  next(EV_PADBUTTON, PAD_START, 0);
  next(EV_PADBUTTON, PAD_BACK, 1);
  ASSERT_TRUE(kbhit());
  EXPECT_EQ(getch(), ' ');
  ASSERT_TRUE(kbhit());
  EXPECT_EQ(getch(), 27);
  EXPECT_FALSE(kbhit());
  pc_reset();
  host_attach();  // the pad's mapping is the host's
}

// A game played with the pad alone: Start begins it, the stick steers the
// ship, the trigger fires; recorded, it replays the same.
TEST(Gamepad, APadGameHeadlessAndItsRecordReplays) {
  NEEDDATA();
  const char *script =
      "300 padbutton start 1\n310 padbutton start 0\n"
      "900 dump a.txt\n900 pad leftx -32767\n960 pad leftx 0\n1000 dump b.txt\n"
      "1000 pad righttrigger 32767\n1150 dump c.txt\n1150 pad righttrigger 0\n"
      "1160 padbutton dpright 1\n1161 padbutton dpright 0\n1170 dump d.txt\n";
  quinrun r = runquin({"--seed", "5", "--max-ticks", "1200", "--record", "rec.txt", "!"}, script);
  ASSERT_EQ(r.code, 3) << r.err;
  int ax = std::stoi(dumpvalue(r.dir + "/a.txt", "mx")), bx = std::stoi(dumpvalue(r.dir + "/b.txt", "mx"));
  EXPECT_NE(dumpvalue(r.dir + "/a.txt", "turns"), "0") << "Start did not begin the game";
  EXPECT_LT(bx, ax - 40) << "the stick did not steer";
  EXPECT_EQ(dumpvalue(r.dir + "/b.txt", "shots"), "0");
  EXPECT_GE(std::stoi(dumpvalue(r.dir + "/c.txt", "shots")), 3) << "the trigger did not fire";
  EXPECT_EQ(std::stoi(dumpvalue(r.dir + "/d.txt", "mx")), std::stoi(dumpvalue(r.dir + "/c.txt", "mx")) + 1);
  std::string rec = readfile(r.dir + "/rec.txt");
  EXPECT_NE(rec.find("900 pad leftx -32767\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("1160 padbutton dpright 1\n"), std::string::npos) << rec;
  std::string again = scratchdir("padreplay");
  quinrun h = runquin({"--seed", "5", "--max-ticks", "1200", "!"}, rec, again);
  ASSERT_EQ(h.code, 3) << h.err;
  for (const char *d : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
    auto x = readdump(r.dir + "/" + d), y = readdump(again + "/" + d);
    ASSERT_FALSE(x.empty()) << d;
    EXPECT_EQ(x, y) << d;
  }
}

// The live backend's pad code on SDL's virtual joystick: plugged in, its
// stick, trigger and buttons become the machine's pad events; another pad
// taking over, or this one pulled out, leaves nothing held.
TEST(Gamepad, VirtualJoystickThroughTheLivePadCode) {
  static std::vector<pc_event> got;
  got.clear();
  auto post = [](pc_evkind k, int a, int b) {
    pc_event e;
    e.tick = 0, e.kind = k, e.a = a, e.b = b;
    got.push_back(e);
  };
  PCOPT = pc_options{};
  ASSERT_TRUE(sdlpad_start(post)) << SDL_GetError();
  auto pump = [] {
    SDL_Event e;
    SDL_GameControllerUpdate();
    for (int i = 0; i < 5; i++)
      while (SDL_PollEvent(&e)) sdlpad_event(e);
  };
  auto has = [](pc_evkind k, int a, int b) {
    for (auto &e : got)
      if (e.kind == k && e.a == a && e.b == b) return true;
    return false;
  };
  int dev = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(dev, 0) << SDL_GetError();
  pump();
  ASSERT_EQ(sdlpad_count(), 1) << "the pad's arrival was not taken";
  SDL_Joystick *j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(dev));
  ASSERT_NE(j, nullptr);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, -20000);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_START, 1);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_X, 1);  // no part in the game
  pump();
  EXPECT_TRUE(has(EV_PAD, PAD_LEFTX, -20000));
  EXPECT_TRUE(has(EV_PAD, PAD_RIGHTTRIGGER, 32767));
  EXPECT_TRUE(has(EV_PADBUTTON, PAD_A, 1));
  EXPECT_TRUE(has(EV_PADBUTTON, PAD_START, 1));
  EXPECT_TRUE(has(EV_PADBUTTON, PAD_DPUP, 1));
  for (auto &e : got) EXPECT_TRUE(e.kind == EV_PAD || e.kind == EV_PADBUTTON);
  // pulled out while pushed and pressed: every axis at rest, every button up
  got.clear();
  SDL_JoystickDetachVirtual(dev);
  pump();
  EXPECT_EQ(sdlpad_count(), 0);
  for (int a = 0; a < PAD_AXES; a++) EXPECT_TRUE(has(EV_PAD, a, 0)) << a;
  for (int b = 0; b < PAD_BUTTONS; b++) EXPECT_TRUE(has(EV_PADBUTTON, b, 0)) << b;
  // the events so made drive the machine's mapping: the pointer moves left
  fresh(320, 100);
  postat(5, EV_PAD, PAD_LEFTX, -20000);
  runto(60);
  EXPECT_LT(readmouse().x, 320);
  pc_reset();
  host_attach();  // the pad's mapping is the host's
  sdlpad_close();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  // the gamepad setting off: no pad support opened at all
  PCOPT.gamepad = false;
  EXPECT_FALSE(sdlpad_start(post));
  PCOPT = pc_options{};
}

// The pad's one table as each backend reads it: SDL's game controller names
// for every input the game takes, and the browser's standard gamepad's
// buttons and axes as the machine's pad events; what the game has no use for
// (the standard layout's X, Y, shoulders, right stick, guide) is no event.
TEST(Gamepad, OneTableForSdlsPadsAndTheBrowsersStandardPad) {
  for (int a = 0; a < PAD_AXES; a++)
    EXPECT_NE(SDL_GameControllerGetAxisFromString(pad_axisname(a)), SDL_CONTROLLER_AXIS_INVALID) << pad_axisname(a);
  for (int b = 0; b < PAD_BUTTONS; b++)
    EXPECT_NE(SDL_GameControllerGetButtonFromString(pad_buttonname(b)), SDL_CONTROLLER_BUTTON_INVALID)
        << pad_buttonname(b);
  // the standard layout's input (axis or button, index, value) and the event it is
  struct { bool axis; int i; double value; pc_evkind kind; int which, v; } cases[] = {
      {true, 0, -1.0, EV_PAD, PAD_LEFTX, -32767},        {true, 0, 0.5, EV_PAD, PAD_LEFTX, 16384},
      {true, 1, 1.0, EV_PAD, PAD_LEFTY, 32767},          {true, 1, 1.5, EV_PAD, PAD_LEFTY, 32767},
      {false, 6, 0.25, EV_PAD, PAD_LEFTTRIGGER, 8192},   {false, 7, 1.0, EV_PAD, PAD_RIGHTTRIGGER, 32767},
      {false, 0, 1.0, EV_PADBUTTON, PAD_A, 1},           {false, 0, 0.0, EV_PADBUTTON, PAD_A, 0},
      {false, 1, 0.6, EV_PADBUTTON, PAD_B, 1},           {false, 1, 0.4, EV_PADBUTTON, PAD_B, 0},
      {false, 8, 1.0, EV_PADBUTTON, PAD_BACK, 1},        {false, 9, 1.0, EV_PADBUTTON, PAD_START, 1},
      {false, 12, 1.0, EV_PADBUTTON, PAD_DPUP, 1},       {false, 13, 1.0, EV_PADBUTTON, PAD_DPDOWN, 1},
      {false, 14, 1.0, EV_PADBUTTON, PAD_DPLEFT, 1},     {false, 15, 1.0, EV_PADBUTTON, PAD_DPRIGHT, 1},
  };
  for (auto &c : cases) {
    pc_evkind kind;
    int which = -1, v = -1;
    ASSERT_TRUE(pad_fromstandard(c.axis, c.i, c.value, &kind, &which, &v)) << c.axis << " " << c.i;
    EXPECT_EQ(kind, c.kind) << c.i;
    EXPECT_EQ(which, c.which) << c.i;
    EXPECT_EQ(v, c.v) << c.i << " at " << c.value;
  }
  for (int i : {2, 3, 4, 5, 10, 11, 16}) {
    pc_evkind kind;
    int which, v;
    EXPECT_FALSE(pad_fromstandard(false, i, 1.0, &kind, &which, &v)) << "button " << i;
  }
  for (int i : {2, 3}) {
    pc_evkind kind;
    int which, v;
    EXPECT_FALSE(pad_fromstandard(true, i, 1.0, &kind, &which, &v)) << "axis " << i;
  }
}
