// The texts of the writers' and save commands' failures, shown as their status says.
#pragma once

#include "model/status.h"

namespace vx {

inline constexpr const char* kIoErrorWhileSaving = "I/O error while saving a File";
inline constexpr const char* kCannotOpenForWriting = "Cannot open File for writing!";
inline constexpr const char* kWriterNotBuilt =
    "Files of this kind cannot be written by this version yet.";

inline TStatus IoErrorWhileSaving() {
  return TStatus::Error(TStatusCode::IoError, kIoErrorWhileSaving);
}

}  // namespace vx
