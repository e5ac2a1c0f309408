// The monitor: the main thread's round of SDL's events and the machine's
// frames. It waits for an event, a frame falling due or the window's next
// fitting; gives the events to the input; shows what the machine handed over
// when the display's rhythm says; fits the window.
#pragma once

// Called by sdl_run on the main thread once the machine's thread runs; returns
// when the machine is done (sdl_shutdown), for the closing up.
void sdlmonitor_run();
