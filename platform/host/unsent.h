// The world table's outbox: the replays of games still to be sent to the
// scores server (scores_server in the settings, --scores-server), one copy a
// game in unsent/ of the save directory under its kept name
// (platform/host/replaykeep.h), which carries the score the game claims. A
// copy goes when the server has taken it, or refused it for good; one the
// server could not be reached for stays, and the next start sends it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// At most this many wait: a server out of reach for long does not fill the
// disk; the oldest go first.
constexpr size_t UNSENT_KEEP = 50;

// The folder: unsent/ in the save directory.
std::string unsent_dir();
// Puts a copy of the kept replay at path into the folder (written whole, as
// os_replace_file writes), and removes the oldest past UNSENT_KEEP: how many
// (dropped). False with err ("PATH: REASON") when it cannot.
bool unsent_keep(const std::string &path, std::string &err, size_t &dropped);
// The replays in dir waiting to be sent, oldest first, each by its file name
// (the kept names: replay_scoreof reads the score each claims).
std::vector<std::string> unsent_list(const std::string &dir);

// The sender: started with the folder and the server's address, it sends
// what is there in the background and says how it went on stderr; the game
// never waits for it. Installed by the entry point of a build that can send
// (platform/net/); without one nothing is sent.
void unsent_set_sender(void (*send)(const std::string &dir, const std::string &url));
// Starts the sender when a server is set and something waits. Called as a
// live run starts. A server set in a build that cannot send is one line on
// stderr, once, and nothing is kept for it.
void unsent_send();
// A game's kept replay at path, when a server is set: a copy into the folder
// (unsent_keep), and the sender started. Called by record_end.
void unsent_game(const std::string &path);
