// The virtual PC, as the DOS program sees it.
//
// Everything the game, the graphics module, the drivers and the effects know
// about the machine goes through this header: real-mode memory, I/O ports,
// interrupt vectors, the BIOS and driver calls, the console keyboard, the
// runtime's pause and the far heap. Nothing here names a host library or a
// backend; platform/host.h is the other side of the fence.
//
// Interrupts (the 200 Hz tick and whatever the devices raise) are delivered on
// the one thread the program runs on, at the places where the program touches
// the machine: port I/O, hlt(), kbhit()/getch(), int86(), enable(). A handler
// is never re-entered and disable() holds delivery off until enable().
#pragma once
#include <cstddef>
#include <cstdint>

// ---- real-mode memory --------------------------------------------------------
// 1 MiB plus the 64 KiB above it, so seg:off with any 16-bit seg and off lies
// inside. seg:off is byte seg * 16 + off. A000h:0000h is the VGA frame buffer.
constexpr uint32_t PC_MEMSIZE = 0x110000;
extern uint8_t MEM[PC_MEMSIZE];

// A pointer to seg:0000. Indexing it with a 16-bit offset can never leave MEM;
// the pages are addressed this way so that no page write can leave its segment.
// Called by the graphics module and the collision module at every page access.
inline uint8_t *SEGPTR(uint16_t seg) { return MEM + (uint32_t)seg * 16; }
// seg:off as a pointer. Called by the graphics module when it sets up the
// pages and by the Sound Blaster driver when it places its slots.
inline uint8_t *MK_FP(uint16_t seg, uint16_t off) { return MEM + (uint32_t)seg * 16 + off; }
// The linear (physical) address and the segment of a pointer into MEM: what the
// DMA controller is programmed with. Called by the Sound Blaster driver at
// bring-up and at every play, and by the graphics module for the page segments.
inline uint32_t FP_LINEAR(const uint8_t *p) { return (uint32_t)(p - MEM); }
inline uint16_t FP_SEG(const uint8_t *p) { return (uint16_t)(FP_LINEAR(p) >> 4); }

// Fixed places of the program's three far arrays (64336 bytes each, one per
// 64 KiB block), taken by the graphics module when it sets up its pages; and
// the range the far heap gives from (the machine's own).
constexpr uint32_t PC_BACKRAW = 0x10000;
constexpr uint32_t PC_WORKRAW = 0x20000;
constexpr uint32_t PC_COLLRAW = 0x30000;
constexpr uint32_t PC_HEAPLO = 0x40000;
constexpr uint32_t PC_HEAPHI = 0xA0000;

// The far heap over conventional memory. farmalloc returns nullptr when the
// request cannot be met. Called by the Sound Blaster driver once at bring-up
// (its 256 KB buffer, never freed) and by the dot dissolve at each run (its
// dot records, freed when it ends). farcoreleft, the largest block farmalloc
// could still give, is printed by the Sound Blaster bring-up before and after.
uint8_t *farmalloc(uint32_t bytes);
void farfree(uint8_t *p);
uint32_t farcoreleft();

// ---- ports -------------------------------------------------------------------
// One byte out to or in from an I/O port; the device that claims the port acts
// on it at once, and interrupts that fell due are delivered first. Called by
// the drivers (PIT and PIC from the clock, DSP and DMA from the Sound Blaster,
// 388h/389h from the FM driver), by the palette code (DAC 3C8h/3C9h) and by
// every retrace wait (input status 3DAh: the fades, vertwait, the fire).
void outportb(uint16_t port, uint8_t value);
uint8_t inportb(uint16_t port);

// ---- interrupts ---------------------------------------------------------------
typedef void (*isr_t)();
// DOS get and set vector (INT 21h AH=35h, 25h). Called by the clock driver
// when it installs its 1Ch handler and when it gives the old one back, and by
// the mouse driver's check (a null vector 33h: no driver loaded).
isr_t getvect(int n);
void setvect(int n, isr_t h);
// CLI and STI. Called by the Sound Blaster driver round its DMA programming and
// its count readback; enable() delivers what fell due while they were off.
void disable();
void enable();
// HLT: waits until the next thing happens on the machine (a timer interrupt,
// a retrace edge, an input event, a sound buffer boundary), delivers it and
// returns. Called by every loop that waits: the turn's pacing (doturn), delay,
// the retrace waits, userinput, the interlude and game-over panels, the name
// entry, the title screen, the DSP's write wait. Nothing may spin without it.
void hlt();

// Software interrupts the program makes; only AX..DX are used. INT 10h, the
// video BIOS: the mode is read once at start (AH=0Fh, dosmain), 13h is set by
// the graphics set-up, the start's text mode is set again on every way out.
// INT 33h, the mouse driver, functions 0 to 3: called by the mouse driver's
// check at boot and its polls, and by the ship once a move (function 3).
struct REGS16 {
  uint16_t ax, bx, cx, dx;
};
void int86(int n, REGS16 *in, REGS16 *out);

// ---- console keyboard -----------------------------------------------------------
// kbhit: nonzero when a key is waiting. getch: one key, no echo; an extended
// key comes as 0, then its scan code. Called by the turn loop once a turn, by
// the title screen, the ship-loss panels, the name entry, the fire and
// userinput once a pass, and by the flushes before a wait.
int kbhit();
int getch();

// Called by every loop that waits for the player's key or click (userinput,
// name entry, the title screen, the fire, the ship-loss panels), once a pass
// in which nothing came. A headless run without --max-ticks whose script is
// used up ends here, with exit code 5: nothing more will come.
void pc_inputwait();

// ---- runtime ---------------------------------------------------------------------
// The runtime's pause: counts channel-0 counter units, 2386 per nominal
// millisecond, and takes every reload of the counter as 65536 units. With the
// 200 Hz tick installed, delay(n) therefore lasts about n * 0.182 ms and ends on
// a tick: 1 at most 2 ms, 25 to the next tick, 75 10-15 ms, 250 45-50 ms.
// Called by the splash pictures (their hold), the fades, exp3D, the explosion
// of a lost ship, the nuke and the dot dissolve, once a step each.
void delay(unsigned n);
// The runtime's time of day in seconds. Called once, by the boot sequence,
// which seeds the random generator with it. Headless, it is the --seed value.
uint32_t timeofday();
// The environment. Called once, by the Sound Blaster bring-up for BLASTER.
// Headless runs see only what --env gave.
const char *getenv_dos(const char *name);
// The number right after the first `letter` (either case) of a setting such
// as BLASTER's "A220 I5 D1 T4", scanned as hexadecimal (hex) or decimal into
// *v; false, *v untouched, when the letter or the number is absent. The one
// reader of BLASTER's fields: called by the Sound Blaster driver as it starts,
// and by the machine, which puts the card where the setting says.
bool envfield(const char *env, char letter, bool hex, int *v);
// Whether the host's sound output works (false when a live run wanted an
// audio device and found none). Called once by the boot log, which reports it
// like a missing card.
bool pc_audio_ok();
// Whether the program's sound reaches anyone: a live run with an audio
// device, or a headless run writing --audio-out. Called by the quit, which
// lets the farewell tune play out only then.
bool pc_sound_heard();
// Standard output as DOS gave it: the text to the host's standard output
// and, in text mode, onto the text screen through the BIOS's teletype (a new
// line is CR LF; the bottom line scrolls), which the window and the page
// show. Called by the quit for the credits, after its switch to text mode.
void pc_print(const char *s);
// End the program: flush, close the window, let the sound play out (at most
// max_drain_ms), exit with code. Never returns. Called by the two ways out,
// exitgame (the player's quit) and doERROR (a fatal error).
[[noreturn]] void pc_exit(int code, unsigned max_drain_ms = 0);
// Data and save directories: a file name the program opens, turned into the
// host path. Readable files come from --data, written ones go to --save. The
// result stays valid for three more calls. Called by every file reader and writer of
// the program (pictures, palettes, sounds, archives, swap and score files)
// just before it opens the file.
const char *datapath(const char *name);
const char *savepath(const char *name);
// Replaces the save directory's file `name` by the n bytes at data, so that it
// is always the old or the new whole file, without waiting for the disk (the
// program's scratch: platform/machine/runtime.cpp): a link at the name is
// replaced, not followed; a directory or a FIFO there is refused. Returns nullptr when done, else why not, naming the file; the old
// file is then as it was. Called by savescreen each time it saves a swap file,
// and by writescores (the table written whole where it stands).
const char *pc_savefile(const char *name, const void *data, size_t n);
// Rewrites the save directory's file `name` from what it holds now, for files
// that other games sharing the directory rewrite too: under an advisory lock
// on the file (waited for at most two seconds; without it past that, or where
// the system keeps none), the file's first cap bytes are read into buf and
// change(buf, got) is called, got -1 when there is no file to read; it leaves
// the new contents in buf and returns their length, or -1 to leave the file as
// it is. The file is replaced whole as pc_savefile replaces one, but a link at
// the name is followed to its target (a table shared by a link stays shared).
// Returns nullptr when done or left as it is, else why not, naming the file.
// Called by the high-score table as it comes up (a missing file starts as the
// fresh table) and as a result is entered (into the table as it is then).
const char *pc_updatesave(const char *name, uint8_t *buf, size_t cap, long (*change)(uint8_t *buf, long got));
