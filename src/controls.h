// controls.h -- keyboard and quit events turned into held-key bits.
//
// The controls module owns ctrl_player and the loop flags exit_game and
// next_level.  It only ever sets the flags; the game shell clears them.
#pragma once

#include <cstdint>

constexpr uint32_t CTRL_LEFT = 0x01;
constexpr uint32_t CTRL_RIGHT = 0x02;
constexpr uint32_t CTRL_ACTION = 0x80; // jump, leave a message screen

extern uint32_t ctrl_player; // held keys, CTRL_* bits
extern uint8_t exit_game;    // 1: quit after this frame
extern uint8_t next_level;   // 1: end the level loop after this frame

void process_controls();
void process_key_down(int key);
void process_key_up(int key);
