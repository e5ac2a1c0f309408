// The graphics module: mode 13h, the pages, the drawing primitives, palettes
// and fades, GD pictures, the bitmap font and text output, screen swap files
// and the resource archive.
//
// Every page is a 64 KiB real-mode segment; a pixel (x, y) is byte y * 320 + x
// of it, and every routine addresses its page with a 16-bit offset
// (SEGPTR(seg)[(uint16_t)off]), so whatever a caller passes, nothing is
// written outside the page's segment. Nothing clips: a figure that crosses the
// right edge continues on the next rows, one that crosses the end of the
// segment wraps to its start.
//
// Fatal errors (a file that cannot be opened, a GD file of the wrong type) go
// through doERROR (game/quin.h) and do not return.
#pragma once
#include <cstdint>
#include <cstdio>

#include "gfx/font.h"  // FONT, FONTXS, FONTYS

// ---- pages and primitives (pages.cpp, prim.cpp) ------------------------------
constexpr uint16_t VGASEG = 0xA000;     // the display's segment
constexpr uint16_t SCRW = 320, SCRH = 200;
constexpr uint16_t PAGESIZE = 64000;    // 320 x 200
constexpr uint16_t RAWSIZE = 64336;     // 16 bytes of alignment slack, 200 rows and a spare one

extern uint16_t &WORKPAGE; // segment every drawing routine writes to (A000h, the display)
extern uint16_t &BACKPAGE; // segment of the back page: the bare play-field background
extern uint16_t &COLLPAGE; // segment of the collision page: one sprite id per pixel
extern uint8_t *&VIDEO;    // the display, A000h:0000h, whatever WORKPAGE says
extern uint8_t *&backscreen, *&workscreen, *&collscreen;  // each page's segment at offset 0
// The three far arrays, RAWSIZE bytes each, at fixed places of the machine's
// memory. The back and collision pages start at the first paragraph after the
// start of their array; workscreenraw's first 64000 bytes are the save area
// that parks the visible screen during an interlude.
extern uint8_t *const backscreenraw, *const workscreenraw, *const collscreenraw;

// Points BACKPAGE/COLLPAGE one paragraph past their arrays' segments, WORKPAGE
// at the display, and the page pointers at their segments. What setuppages does.
void setpages();
// Load values of the page globals: every segment 0, every pointer at 0000:0000.
void resetpages();
// Puts every global of the graphics module back to its load value (pages,
// PALETTE, the text cursor and colours, the resource archive, closing its index).
void vga256reset();

void initVGA256();  // INT 10h AX=0013h; VIDEO = A000h:0000h, WORKPAGE = A000h
void vertwait();    // until port 3DAh bit 3 (vertical retrace) reads 1; at once during one
void putpixel(int16_t x, int16_t y, uint8_t colour);
uint8_t getpixel(int16_t x, int16_t y);
void hline(int16_t x, int16_t y, int16_t length, uint8_t colour);
void vline(int16_t x, int16_t y, int16_t length, uint8_t colour);
void box(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour);
void bar(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour);
void box3D(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t topleft,
           uint8_t bottomright);
void bar3D(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t topleft,
           uint8_t bottomright, uint8_t fill);
void updatescreen();  // the 64000 bytes of the work page to the display

// Page helpers: a run of n bytes from offset off of segment seg, wrapping at
// the end of the segment.
void pagefill(uint16_t seg, uint16_t off, uint8_t value, uint32_t n);
void pagecopyin(uint16_t seg, uint16_t off, const uint8_t *src, uint32_t n);

// ---- palettes and fades (palette.cpp) ------------------------------------------
extern uint8_t PALETTE[768];  // shadow of the palette last loaded, 6-bit r, g, b
void resetpalette();          // PALETTE all 0
void setcolor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void loadpalette(const char *path);    // file into PALETTE, each colour to the DAC as read
void fadeinpalette(const char *path);  // file into PALETTE, then 64 steps up from black
void fadeoutpalette();                 // 64 steps from PALETTE down to black
void blankpalette();                   // every DAC entry 0, 0, 0 at once
// One fade step: every DAC entry to PALETTE clamped to level (0..63).
void palettelevel(uint8_t level);
// The palette reader of loadpalette and rloadpalette: 256 x (r, g, b) from f
// into PALETTE, each colour to the DAC as soon as it is read.
void palread(FILE *f);

// ---- GD pictures (gd.cpp) ---------------------------------------------------------
// In memory an image is the file without its type byte: half-width,
// half-height, then width x height pixels. A play-field frame is 146 bytes.
constexpr uint32_t GDFRAME = 146;
// Reads the GD file into image, which holds exactly size bytes: a file whose
// image (2 + width * height) is not size bytes long is refused (fatal, naming
// the file). The default is one play-field frame: a 12 x 12 picture.
void loadgd(const char *path, uint8_t *image, uint32_t size = GDFRAME);
void showgd(int16_t x, int16_t y, const char *path);    // all pixels
void showspr(int16_t x, int16_t y, const char *path);   // colour 0 skipped
void showfullgd(const char *path);                      // 64000 pixels from offset 0
void savegd(int16_t x, int16_t y, int16_t width, int16_t height, const char *path);
void putgd(int16_t x, int16_t y, const uint8_t *image);
void putspr(int16_t x, int16_t y, const uint8_t *image);
void putresizegd(int16_t x, int16_t y, int16_t width, int16_t height, const uint8_t *image);
void putdiv4gd(int16_t x, int16_t y, const uint8_t *image);
// The header check of every GD reader: the first byte read from f must be 0,
// else fatal with the name; then the two half sizes (0 when the file ends).
// (Both close f before a fatal error.)
void gdreadhead(FILE *f, const char *name, uint8_t &halfw, uint8_t &halfh);
// The image reader of loadgd and rloadgd: header check, size check, pixels.
void gdreadimage(FILE *f, const char *name, uint8_t *image, uint32_t size);

// ---- font and text (gfx/font.h, text.cpp) -------------------------------------------
extern int16_t &FONTX, &FONTY;        // the cursor: top-left of the next character
extern uint8_t &FONTCOLOR;          // ink, 15 at load
extern uint8_t &FONTBACK;           // cell background, 16 at load; 0 is transparent
void resetfont();                    // cursor 0, 0; colours 15 and 16
void putchr(int16_t x, int16_t y, char ch);
void gprint(const char *s);
void gprintxy(int16_t x, int16_t y, const char *s);
void gprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void gprintfxy(int16_t x, int16_t y, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// ---- screen swap files (swap.cpp) ------------------------------------------------------
void savescreen(const char *path);  // the 64000 bytes of the work page to the file
void loadscreen(const char *path);  // up to 64000 bytes of the file into the work page

// ---- resource archive (res.cpp) ------------------------------------------------------------
extern FILE *&FRD;       // the open index, from openres to closeres
extern char (&RESNAME)[14]; // "%s.rd", then "%s.res" of the base name
extern int32_t &FLEN;    // length field of the index entry read last
void resetres();         // closes the index; RESNAME empty, FLEN 0
void openres(const char *base);
void closeres();
FILE *ropen(const char *entry);  // the data file at the entry's offset, or nullptr
void rloadpalette(const char *entry);
void rloadgd(const char *entry, uint8_t *image, uint32_t size = GDFRAME);
