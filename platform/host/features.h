// The host's own features on the machine: the screenshot key, the `shot`
// verb's files, the gamepad's mapping and --record. The machine hands the
// events of these kinds to the hooks host_attach installs and knows nothing
// else of them.
#pragma once

// Installs the host's hooks and the gamepad's clock user on a machine just
// reset. Called by main() after pc_reset, before the backend starts, and by
// the tests that use the host's verbs.
void host_attach();
// The console's quit signals ask the machine for the player's quit. Called
// by main() before the backend starts, so a window library leaves them to us.
void pc_catch_signals();
