// Sending the kept replays to the world high-score table (quintrel-scores,
// docs/scores.md) with libcurl: a room of its own (quinnet), which the game's
// entry point links when libcurl is there; the machine, the program and the
// host's services never see it. The game starts the sender as a process of
// its own and never waits for it: the network cannot hold up a game or its
// quit. The sender says on stderr how each replay went, one line each.
#pragma once
#include <string>

// Makes this run the one that starts the sender (unsent_set_sender).
void net_install();
// The sender's process: the game started as `quintrel --send-unsent DIR URL`.
// Whether argv asks for it.
bool net_is_sender(int argc, char **argv);
// Sends every replay waiting in DIR (platform/host/unsent.h) to the server at
// URL, oldest first, one sender a folder at a time (one started meanwhile
// waits for this one, at most NET_LOCK_SECONDS, and this one looks again
// for a game kept while it sent): POST URL/api/replays?claim=SCORE, then the replay's
// status polled until the server has played it (at most NET_POLL_SECONDS),
// and one line on stderr: "world table: rank R of M", "world table: not
// ranked: REASON" or "world table: not sent: REASON". A copy the server took,
// or refused for good, leaves DIR; one it could not be reached for stays
// there, and the rest are left for the next start too. The exit code: 0.
int net_send(const std::string &dir, const std::string &url);

// Bounds: to connect, for one request, and for the server to play a replay.
constexpr long NET_CONNECT_MS = 5000;
constexpr long NET_REQUEST_SECONDS = 30;
constexpr int NET_POLL_SECONDS = 180;
constexpr int NET_LOCK_SECONDS = 240;
