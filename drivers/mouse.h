// The mouse (driver at interrupt 33h) and the wait for a key or a click.
#pragma once
#include <cstdint>

extern int16_t &MX, &MY;    // position as the driver reports it: x 0..639, y 0..199
extern uint16_t &MBUTTON;   // buttons at the last poll: 1 left, 2 right, 4 middle
extern uint8_t &MRELEASED;  // the last poll found no button down

uint8_t initmouse();  // 1 when a driver answers
uint8_t getmouse();   // button bits of a new press, else 0
// Waits for a key or a click; flush first drops the keys typed in advance.
// Result: a key's code 1..255, an extended key's scan code negated, or the
// bits of the button pressed.
int16_t userinput(uint8_t flush);
// Driver functions 1 and 2, show and hide the pointer. The game never calls
// them; kept because they are part of the driver's interface as it was shipped.
void showmouse();
void hidemouse();

// Puts the driver's state back to its load values; called by program_reset.
void resetmouse();
