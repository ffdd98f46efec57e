// The texts of the writers' and save commands' failures, shown as their status says.
#pragma once

#include "model/status.h"

#include <string>

namespace vx {

inline constexpr const char* kIoErrorWhileSaving = "I/O error while saving a File";
inline constexpr const char* kCannotOpenForWriting = "Cannot open File for writing!";
inline constexpr const char* kWriterNotBuilt =
    "Files of this kind cannot be written by this version yet.";

// With the reason the system gave (SaveFailureReason, publish/safe_file.h) on a line of its own.
inline TStatus IoErrorWhileSaving(const std::string& reason = std::string()) {
  return TStatus::Error(TStatusCode::IoError, reason.empty()
                                                  ? std::string(kIoErrorWhileSaving)
                                                  : kIoErrorWhileSaving + ("\r\n" + reason));
}

}  // namespace vx
