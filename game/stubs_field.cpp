// Play-field routines still to be written; each is replaced by its real one.
#include "game/quin.h"

void loadgds() {}
void setupscreen() {}
void doleftwall() {}
void dorightwall() {}
void makemush(uint8_t, uint8_t) {}
void initsnake() {}
void dosnake() {}
void killsnake(uint8_t) {}
void nextlevel() {}
void doyou() {}
void doshot(uint8_t) {}
void initspiders() {}
void resetspider(uint8_t) {}
void dospider() {}
void resetbee(uint8_t) {}
void dobee(uint8_t) {}
void donuke() {}

// The frame tables (their real home is game/sprites.cpp).
uint8_t wallpic[1 * SPR], shotpic[1 * SPR], shippic[3 * SPR], rockpic[9 * SPR], mushpic[9 * SPR],
    snakepic[10 * SPR], exppic[4 * SPR], spiderpic[8 * SPR], beepic[3 * SPR];
