// Front-end screens still to be written; each is replaced by its real one.
#include "game/quin.h"
#include "platform/pc.h"

void startup() {}
void titlescreen() {}
void dogameover() {}
void dokeys(uint8_t) {}
void dohighscore(uint8_t) {}
void exitgame() { pc_exit(0); }
