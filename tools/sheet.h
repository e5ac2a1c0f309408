// quintool sheet DATADIR OUT.png: the whole data set on one picture: every
// sprite enlarged, every picture, every palette, each with its file name.
#pragma once
#include <string>

bool makesheet(const std::string &datadir, const std::string &outpng, std::string &err);
