// The record of which rows of the video memory (A000h, the 320 x 200 screen)
// the program wrote: the program writes the screen straight into the
// machine's memory, so the host's page tables say where the writes landed.
// On Linux (6.7 and later) each of the 16 pages of 4 KiB the screen spans is
// write-protected after it is read and marked written again by the kernel
// at the first write (by the program or by a read() into it alike), without
// a fault handler of ours. Where that is not to be had, every row counts as
// written and the caller compares the rows itself. On the machine's thread.
#pragma once

// Rows of the screen written since the last call, at least: rows[y] set for
// every row that may differ (a page written sets the 12 or 13 rows it holds,
// whole or in part). The first call, and every call where the record is not
// to be had, sets all 200 and returns false; true when the record is kept.
bool vram_written(bool rows[200]);
// The record starts over: the next call sets every row (a new machine).
void vram_reset();
