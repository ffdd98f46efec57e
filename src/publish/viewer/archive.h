// A zip archive of one file, built in memory: the entry is named by the file's name alone (no
// folder), keeps the Unix mode 0755 so that the unpacked viewer starts, is deflated and, with a
// password, encrypted with AES-256. The caller writes the archive's bytes through a temporary
// file that replaces the old archive only when complete, so an archive never keeps entries of
// an earlier publish.
#pragma once

#include "publish/pdf3d/pdf_encrypt.h"  // WipeSecret
#include "publish/writers.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx {

// The archive a publish with zipping writes for `path`: the path with its extension (when its
// file name has one) replaced by ".zip", else with ".zip" appended.
std::string ArchiveNameFor(const std::string& path);

// The archive holding `data` as `entry_name`. False, with the reason in `error`, when it cannot
// be built.
bool ZipOneEntry(std::span<const uint8_t> data, const std::string& entry_name,
                 const std::string& password, std::vector<uint8_t>& archive, std::string& error);

// The bytes of a whole file into `sink`: as they are, or with request.Options.Zip the archive
// that holds them as its entry (named request.Options.ZipEntryName).
TStatus WriteMaybeZipped(std::span<const uint8_t> bytes, const TWriteRequest& request,
                         TByteSink& sink, TWriteReport& report);

}  // namespace vx
