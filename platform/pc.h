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
inline uint8_t *SEGPTR(uint16_t seg) { return MEM + (uint32_t)seg * 16; }
inline uint8_t *MK_FP(uint16_t seg, uint16_t off) { return MEM + (uint32_t)seg * 16 + off; }
// Linear (physical) address of a pointer into MEM; what the DMA controller wants.
inline uint32_t FP_LINEAR(const uint8_t *p) { return (uint32_t)(p - MEM); }
inline uint16_t FP_SEG(const uint8_t *p) { return (uint16_t)(FP_LINEAR(p) >> 4); }
inline uint16_t FP_OFF(const uint8_t *p) { return (uint16_t)(FP_LINEAR(p) & 15); }

// Fixed places of the program's three far arrays (64336 bytes each, one per
// 64 KiB block) and of the far heap. Called by the graphics module only.
constexpr uint32_t PC_BACKRAW = 0x10000;
constexpr uint32_t PC_WORKRAW = 0x20000;
constexpr uint32_t PC_COLLRAW = 0x30000;
constexpr uint32_t PC_HEAPLO = 0x40000;
constexpr uint32_t PC_HEAPHI = 0xA0000;

// Far heap over conventional memory. farmalloc returns nullptr when the
// request cannot be met. Called by the Sound Blaster driver (its 256 KB buffer)
// and by the dot dissolve (its dot records).
uint8_t *farmalloc(uint32_t bytes);
void farfree(uint8_t *p);
uint32_t farcoreleft();  // largest block that farmalloc could still give

// ---- ports -------------------------------------------------------------------
void outportb(uint16_t port, uint8_t value);
uint8_t inportb(uint16_t port);

// ---- interrupts ---------------------------------------------------------------
typedef void (*isr_t)();
isr_t getvect(int n);            // DOS get vector (INT 21h AH=35h)
void setvect(int n, isr_t h);    // DOS set vector (INT 21h AH=25h)
void disable();                  // CLI
void enable();                   // STI
// HLT: waits until the next thing happens on the machine (a timer interrupt,
// a retrace edge, an input event, a sound buffer boundary), delivers it and
// returns. Every loop that waits calls it; nothing may spin without it.
void hlt();

// Software interrupts the program makes: INT 10h (video BIOS) and INT 33h
// (mouse driver). Only AX..DX are used by this program.
struct REGS16 {
  uint16_t ax, bx, cx, dx;
};
void int86(int n, REGS16 *in, REGS16 *out);

// ---- console keyboard -----------------------------------------------------------
int kbhit();  // nonzero when a key is waiting
int getch();  // one key, no echo; an extended key comes as 0, then its scan code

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
void delay(unsigned n);
// The runtime's time of day in seconds (the boot sequence seeds with it).
// Headless, it is the --seed value.
uint32_t timeofday();
// The environment (BLASTER). Headless runs see only what --env gave.
const char *getenv_dos(const char *name);
// The number right after the first `letter` (either case) of a setting such
// as BLASTER's "A220 I5 D1 T4", scanned as hexadecimal (hex) or decimal into
// *v; false, *v untouched, when the letter or the number is absent. The one
// reader of BLASTER's fields: called by the Sound Blaster driver as it starts,
// and by the machine, which puts the card where the setting says.
bool envfield(const char *env, char letter, bool hex, int *v);
// Whether the host's sound output works (false when a live run wanted an
// audio device and found none): the boot log reports it like a missing card.
bool pc_audio_ok();
// End the program: flush, close the window, let the sound play out (at most
// max_drain_ms), exit with code. Never returns.
[[noreturn]] void pc_exit(int code, unsigned max_drain_ms = 0);
// Data and save directories: a file name the program opens, turned into the
// host path. Readable files come from --data, written ones go to --save.
const char *datapath(const char *name);
const char *savepath(const char *name);
// Replaces the save directory's file `name` by the n bytes at data, so that it
// is always the old or the new whole file (see platform/savefile.cpp). Returns
// nullptr when done, else why not, naming the file; the old file is then as it
// was. Called by the high-score table each time it writes the score file.
const char *pc_savefile(const char *name, const void *data, size_t n);
