// The collision module: sprites drawn on the work page (WORKPAGE) while the
// collision page (COLLPAGE) keeps, for every pixel, the id of the actor that
// owns it; and the test of a sprite's shape against that page.
//
// Sprites are in-memory GD images (half-width, half-height, pixels); pixel 0
// is transparent. (x, y) is the top-left corner; nothing is clipped, and every
// page is addressed with 16-bit offsets inside its segment. Ids: 0 nothing,
// 1 walls, 2 rocks and remains, 3 mushrooms, 5 ship, 9 shot, 100 + i snake
// segment i, 150/151 spiders, 200 bee. The module has no state of its own.
#pragma once
#include <cstdint>

// Sprite ids in the collision page. Ids below ID_SNAKE are the field's fixed
// things (walls, rocks, mushrooms, the ship, a shot), which hold actors back.
constexpr uint8_t ID_WALL = 1, ID_ROCK = 2, ID_MUSH = 3, ID_SHIP = 5, ID_SHOT = 9;
constexpr uint8_t ID_SNAKE = 100, ID_SPIDER = 150, ID_BEE = 200;

// Opaque pixels: the sprite's pixel on the work page, id in the collision page.
void putsprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id);
// Opaque pixels whose collision byte is 0: drawn and marked with id.
void ovlsprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id);
// Opaque pixels: colour 0 on the work page, 0 in the collision page.
void remsprcol(int16_t x, int16_t y, const uint8_t *sprite);
// Whole rectangle where the collision byte is id: back page's pixel, id 0.
void clrsprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id);
// Whole rectangle where the collision byte is below the spiders' (149 or less):
// back page, id 0.
void clrgdcol(int16_t x, int16_t y, const uint8_t *sprite);
// Highest id under the opaque pixels, leaving out id itself; 0 if none.
uint8_t chksprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id);
// Whole rectangle where the collision byte is id: colour 0, id 0.
void delsprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id);
// Whole rectangle: colour 0, id 0.
void delgdcol(int16_t x, int16_t y, const uint8_t *sprite);
