// The browser backend: the page's canvas, WebAudio, Pointer Lock and the
// browser's storage behind pc_backend. The program runs on the page's one
// thread; its waits yield to the browser (Asyncify: see docs/web.md).
#pragma once
#include <cstdint>

// ---- from the JavaScript library (platform/web/web.js) ----------------------
extern "C" {
// Milliseconds of the machine's real time: the page's clock less the time the
// tab spent hidden, so a hidden tab stops the machine where it was.
double web_clock();
// Gives the page back to the browser for ms milliseconds (longer while the
// tab is hidden) and resumes the program where it was.
void web_sleep(double ms);
// The screen's RGBA pixels (320 x 200) are new: drawn at the next animation frame.
void web_frame(const uint8_t *rgba);
// The BIOS mode: 0x13 shows the canvas, 3 the page's text.
void web_mode(int mode);
// Mixed sound for the page's sink (the audio worklet, or the script
// processor where there is none): frames of interleaved 16-bit stereo.
void web_audio_post(const int16_t *stereo, int frames);
// The sink's ring: frames queued now (in flight included), how many times it
// overflowed and the fill it keeps (half its size); false while there is no
// running audio context.
int web_audio_state(int *fill, int *drops, int *target);
// Wakes the program's sleep now (at the browser's next turn), when the
// replay's controls changed how its clock runs.
void web_rouse();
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
void webaudio_push(const int16_t *stereo, int frames, int rate);
