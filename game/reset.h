// The whole program back to its load values.
#pragma once

// Every module of the program back to its load values, as the program stands
// when it is loaded, each from its own. Called by the tests before each test,
// right after pc_reset puts the machine below it back to its power-on state.
void program_reset();
