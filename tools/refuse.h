// quintool's one way of saying no with a reason: the reason in err, and false.
#pragma once
#include <string>
#include <utility>

// Called by the converters and the data-set builder where a check fails:
// `return refuse(err, "why");`.
inline bool refuse(std::string &err, std::string why) {
  err = std::move(why);
  return false;
}
