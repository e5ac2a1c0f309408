// Interludes still to be written; each is replaced by its real one.
#include "game/quin.h"

void gotchya() { gameover = 1; }
void dofacesofozric() {}
void exp3D(int16_t, int16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t) {}
void shipzoomin() {}
void happydotspr(int16_t, int16_t, uint8_t *, uint16_t) {}
