// The sound side of the virtual PC: the OPL2 at 388h, the Sound Blaster DSP
// at its base port, the 8237 DMA controller, and the mixer that turns what
// they play into the machine's audio output.
#pragma once
#include <cstdint>

// Rate of the mixed output (interleaved stereo, 16 bit) handed to the
// backend's audio sink and written to --audio-out.
constexpr int SOUND_RATE = 44100;

// Puts the sound devices in their power-on state and claims their ports: the
// OPL2 at 388h-389h, the DSP at the base port that BLASTER names (220h when it
// names none) on the DMA channel it names (1 when none), the DMA controller at
// 00h-0Fh with its page registers. Opens --audio-out unless --nosound.
// Called by pc_reset.
void sound_devices_install();
// Flushes and closes --audio-out (also done at exit).
void sound_devices_close();

// False when the live backend wanted an audio device and could not open one;
// the boot log reports it. --nosound and the headless machine count as fine.
bool pc_audio_ok();
// A digitized sound is still playing (the exit lets it play out: the
// mixer's clock user says so).
bool sound_busy();
// Nothing to hear: no sound is made, or the card played one level all
// through the last millisecond or more and the FM chip rests. A live backend may then let the machine sleep longer.
bool sound_resting();
// A live backend's: while the sound rests (as sound_resting says, for 20 ms
// and more, the DC blocker's tail gone) the mixer hands its sink exact
// silence without running the converters or the FM chip, instead of the few
// units of noise a resting chip gives. Not with --audio-out, whose file is
// the same as a headless run's. Off until a backend turns it on; kept
// across pc_reset.
void sound_restquiet(bool on);
