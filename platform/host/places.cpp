// The data and save directories when the command line leaves them out.
#include "platform/host/places.h"

#include <cstdio>
#include <vector>

#include "platform/machine/options.h"
#include "platform/os/os.h"

// An empty dir counts as the current directory, so "" looks for ./standard.pd rather than
// /standard.pd at the root.
bool places_hasdata(const std::string &dir) {
  return os_filekind((dir.empty() ? std::string(".") : dir) + "/standard.pd") == OS_FILE;
}

static std::vector<std::string> LOOKED;  // where finddata looked, in turn

static std::string finddata() {
  // The current directory is tried first and is also the answer when no folder fits, so the result
  // is never empty.
  LOOKED = {"."};
  if (places_hasdata(".")) return ".";
  std::string bin = os_exedir();
  if (bin.empty()) return ".";
  for (const char *rel : {"/../share/quintrel95", "/data"}) {
    LOOKED.push_back(bin + rel);
    if (places_hasdata(bin + rel)) return bin + rel;
  }
  return ".";
}

std::string places_nodata() {
  if (places_hasdata(PCOPT.data)) return "";
  // This has to come before the list: with --data, finddata never ran and LOOKED is empty.
  if (PCOPT.data_given) return "the data set is not in " + PCOPT.data + " (given with --data)";
  std::string looked;
  for (size_t i = 0; i < LOOKED.size(); i++) looked += (i ? ", " : "") + LOOKED[i];
  return "no data set was found; looked in " + looked + " (--data DIR names its folder)";
}

void places_settle(const pc_backend &b) {
  LOOKED.clear();
  if (!PCOPT.data_given) PCOPT.data = finddata();
  if (!PCOPT.save.empty() || !b.savehome) return;
  std::string home = b.savehome();
  // When this fails PCOPT.save stays empty, which record_start takes as the data directory.
  if (os_mkdirs(home)) PCOPT.save = home;
  else fprintf(stderr, "quintrel: cannot make the save directory %s; saving beside the data\n",
               home.empty() ? "(no HOME)" : home.c_str());
}
