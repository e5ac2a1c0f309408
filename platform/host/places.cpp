// The data and save directories when the command line leaves them out.
#include "platform/host/places.h"

#include <cstdio>

#include "platform/machine/options.h"
#include "platform/os/os.h"

bool places_hasdata(const std::string &dir) {
  return os_filekind((dir.empty() ? std::string(".") : dir) + "/standard.pd") == OS_FILE;
}

static std::string finddata() {
  if (places_hasdata(".")) return ".";
  std::string bin = os_exedir();
  if (bin.empty()) return ".";
  for (const char *rel : {"/../share/quintrel95", "/data"})
    if (places_hasdata(bin + rel)) return bin + rel;
  return ".";
}

void places_settle(const pc_backend &b) {
  if (!PCOPT.data_given) PCOPT.data = finddata();
  if (!PCOPT.save.empty() || !b.savehome) return;
  std::string home = b.savehome();
  if (os_mkdirs(home)) PCOPT.save = home;
  else fprintf(stderr, "quintrel: cannot make the save directory %s; saving beside the data\n",
               home.empty() ? "(no HOME)" : home.c_str());
}
