// Starting the sender (see net.h): this program again, as a process of its
// own that the game never waits for.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "platform/host/unsent.h"
#include "platform/net/net.h"

extern char **environ;

static void start(const std::string &dir, const std::string &url) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // its input nothing, its output the game's (the terminal), none of the game's other files
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  const char *argv[] = {"quintrel", "--send-unsent", dir.c_str(), url.c_str(), nullptr};
  pid_t pid;
  int e = posix_spawn(&pid, "/proc/self/exe", &fa, nullptr, const_cast<char **>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (e != 0) {
    fprintf(stderr, "quintrel: world table: not sent: cannot start the sender (kept in %s for the next start)\n",
            dir.c_str());
    return;
  }
  // collected when it ends, should the game still run; the game's end does not wait for it
  std::thread([pid] {
    int st;
    waitpid(pid, &st, 0);
  }).detach();
}

void net_install() { unsent_set_sender(start); }
