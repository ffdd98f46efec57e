// Renaming of a file whose name is already loaded: the name, or the name followed by "__" and
// the smallest counter from 1 that no loaded file has.
#pragma once

#include <string>

namespace vx {

// Compares name with the names of the loaded files 1..compare_count (bounded by the file
// array) and returns a name none of them has. Names are compared without regard to the case of
// ASCII letters, both when testing whether the name is taken and when testing a candidate, so
// the result never differs from a loaded name by case alone. With ask, a taken name is
// announced ("A File with this name is already loaded.\r\nRename as new File: " and the new
// name; confirmation, OK). A pending Esc press is dropped at the end, so an Esc given before
// this point does not cancel the loading that follows.
std::string MakeUniqueFileName(const std::string& name, int compare_count, bool ask);

}  // namespace vx
