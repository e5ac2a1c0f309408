// The browser backend: the page's canvas, WebAudio, Pointer Lock and the
// browser's storage behind pc_backend. The program runs on the page's one
// thread; its waits yield to the browser (Asyncify: see docs/web.md).
#pragma once
#include <cstdint>

#include "platform/machine/events.h"

// ---- from the JavaScript library (platform/web/web.js) ----------------------
extern "C" {
// Milliseconds of the machine's real time: the page's clock less the time the
// tab spent hidden, so a hidden tab stops the machine where it was.
double web_clock();
// Gives the page back to the browser for ms milliseconds (longer while the
// tab is hidden) and resumes the program where it was.
void web_sleep(double ms);
// The screen's RGBA pixels (320 x 200) are new from row top up to row end:
// drawn at the next animation frame.
void web_frame(const uint8_t *rgba, int top, int end);
// The BIOS mode: 0x13 shows the canvas, 3 the page's text.
void web_mode(int mode);
// The text screen's RGBA pixels (640 x 400: the credits after the quit) are
// new: from then on the canvas shows them, until the graphics mode again.
void web_textframe(const uint8_t *rgba);
// Mixed sound for the page's sink (the audio worklet, or the script
// processor where there is none): frames of interleaved 16-bit stereo.
void web_audio_post(const int16_t *stereo, int frames);
// The sink's ring: frames queued now (in flight included), how many times it
// overflowed and the fill it keeps (half its size); false while there is no
// running audio context.
int web_audio_state(int *fill, int *drops, int *target);
// The save file at path is to be read and rewritten (hold 1: the tabs' lock
// taken and the file brought in from the browser's storage as it is now) or
// has been (hold 0: once it is in the storage the lock goes): websave.js.
void web_save_hold(const char *path, int hold);
// Wakes the program's sleep now (at the browser's next turn), when the
// replay's controls changed how its clock runs.
void web_rouse();
// The sound has nothing to hear (rest 1), or has again (0): a rest that
// lasts lets the page stop its audio context until the sound comes back.
void web_audio_rest(int rest);
// The replay's controls changed or it ended: the page's line over the
// picture ("paused", "4x", "replay ended").
void web_replay_said(int speed, int paused, int ended);
// The program has ended with code: the page shows the last line it printed
// for a fatal error, and the machine stays stopped.
void web_ended(int code);
}

// ---- the backend's parts ---------------------------------------------------------
int64_t web_now();                    // the machine's clock in PIT periods
void webinput_drain();                // pump: host input into pc_post
void webinput_credits(bool on);       // the credits are shown: a key or a click ends the program
void webhost_input();                 // input came: a still screen's long sleep ends now
bool webhost_behind();                // the machine is behind real time, or catching up after a doze
// An input event for the machine, at its next 5 ms boundary (the page's
// handlers and the pads, webpad.cpp).
void webinput_post(pc_evkind kind, int a, int b);
void webaudio_push(const int16_t *stereo, int frames, int rate);
