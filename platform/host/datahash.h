// The data set's hash: what a replay names so that it is never played on
// other pictures, sounds or palettes than it was recorded with.
#pragma once
#include <string>

// 64-bit FNV-1a, as 16 hex digits, over the files of dir the program reads
// (.gd .pd .dig .rd .res, any case; not the saves that may lie beside them),
// in the byte order of their names: each file's name, a 0 byte, its size as
// 8 bytes little-endian, its bytes. "" when dir cannot be read.
std::string datahash(const std::string &dir);
// The hash of --data's directory, made once the first time it is asked for
// (by the recording's header or a replay's check).
const std::string &datahash_run();
