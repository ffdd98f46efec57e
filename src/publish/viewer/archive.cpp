#include "publish/viewer/archive.h"

#include "model/helpers.h"
#include "publish/write_status.h"

#include <libdeflate.h>
#include <zip.h>

#include <cstring>
#include <ctime>
#include <memory>

namespace vx {

namespace {

// The entry's data, deflated beforehand: the source tells the archive it is compressed already
// (method, both sizes and the CRC), so the archive only encrypts and stores it.
struct TDeflatedEntry {
  std::vector<uint8_t> Packed;
  uint64_t Size = 0;
  uint32_t Crc = 0;
  uint64_t Pos = 0;
  time_t Time = 0;
};

zip_int64_t DeflatedSource(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* e = static_cast<TDeflatedEntry*>(user);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      e->Pos = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const uint64_t n = std::min<uint64_t>(len, e->Packed.size() - e->Pos);
      std::memcpy(data, e->Packed.data() + e->Pos, n);
      e->Pos += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      if (len < sizeof(zip_stat_t)) return -1;
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                  ZIP_STAT_MTIME | ZIP_STAT_ENCRYPTION_METHOD;
      st->size = e->Size;
      st->comp_size = e->Packed.size();
      st->comp_method = ZIP_CM_DEFLATE;
      st->encryption_method = ZIP_EM_NONE;
      st->crc = e->Crc;
      st->mtime = e->Time;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(nullptr, data, len);
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default:
      return -1;
  }
}

// libdeflate's level 10: a denser stream than zlib's best at a fraction of the time of its own
// slowest levels.
constexpr int kArchiveLevel = 10;

struct TZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct TSourceFree {
  void operator()(zip_source_t* s) const { zip_source_free(s); }
};

}  // namespace

std::string ArchiveNameFor(const std::string& path) {
  const std::string ext = ExtensionOf(path);
  if (ext.empty() || ext.size() == BaseOf(path).size()) return path + ".zip";
  return path.substr(0, path.size() - ext.size()) + ".zip";
}

bool ZipOneEntry(std::span<const uint8_t> data, const std::string& entry_name,
                 const std::string& password, std::vector<uint8_t>& archive, std::string& error) {
  archive.clear();
  TDeflatedEntry entry;
  entry.Size = data.size();
  entry.Crc = static_cast<uint32_t>(libdeflate_crc32(0, data.data(), data.size()));
  entry.Time = std::time(nullptr);
  {
    libdeflate_compressor* c = libdeflate_alloc_compressor(kArchiveLevel);
    if (!c) {
      error = "out of memory";
      return false;
    }
    entry.Packed.resize(libdeflate_deflate_compress_bound(c, data.size()));
    const size_t n = libdeflate_deflate_compress(c, data.data(), data.size(), entry.Packed.data(),
                                                 entry.Packed.size());
    libdeflate_free_compressor(c);
    if (n == 0) {
      error = "the data could not be compressed";
      return false;
    }
    entry.Packed.resize(n);
  }
  zip_error_t ze;
  zip_error_init(&ze);
  std::unique_ptr<zip_source_t, TSourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &ze));
  if (!buffer) {
    error = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return false;
  }
  zip_source_keep(buffer.get());  // the archive's bytes are read after it is closed
  std::unique_ptr<zip_t, TZipCloser> za(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &ze));
  if (!za) {
    error = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return false;
  }
  zip_error_fini(&ze);
  auto fail = [&](zip_t* z) {
    error = zip_strerror(z);
    return false;
  };
  zip_source_t* src = zip_source_function(za.get(), DeflatedSource, &entry);
  if (!src) return fail(za.get());
  const std::string name = BaseOf(entry_name);
  const zip_int64_t index = zip_file_add(za.get(), name.c_str(), src, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(src);
    return fail(za.get());
  }
  const auto i = static_cast<zip_uint64_t>(index);
  if (zip_file_set_external_attributes(za.get(), i, 0, ZIP_OPSYS_UNIX, 0100755u << 16) != 0 ||
      zip_file_set_mtime(za.get(), i, entry.Time, 0) != 0)
    return fail(za.get());
  if (!password.empty() &&
      zip_file_set_encryption(za.get(), i, ZIP_EM_AES_256, password.c_str()) != 0)
    return fail(za.get());
  if (zip_close(za.get()) != 0) return fail(za.get());
  (void)za.release();  // closed: the archive is freed
  zip_source_t* s = buffer.get();
  zip_stat_t st;
  if (zip_source_stat(s, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(s) != 0) {
    error = "the archive cannot be read back";
    return false;
  }
  archive.resize(st.size);
  const zip_int64_t got = zip_source_read(s, archive.data(), archive.size());
  zip_source_close(s);
  if (got != static_cast<zip_int64_t>(archive.size())) {
    archive.clear();
    error = "the archive cannot be read back";
    return false;
  }
  return true;
}

TStatus WriteMaybeZipped(std::span<const uint8_t> bytes, const TWriteRequest& request,
                         TByteSink& sink, TWriteReport& report) {
  const TWriteOptions& o = request.Options;
  if (!o.Zip) return sink.Write(bytes) ? TStatus::Success() : IoErrorWhileSaving();
  report.Status("Create Zip File");
  std::vector<uint8_t> archive;
  const std::string entry = o.ZipEntryName.empty() ? BaseOf(request.Target()) : o.ZipEntryName;
  if (!ZipOneEntry(bytes, entry, o.ZipPassword, archive, report.Detail))
    return IoErrorWhileSaving();
  return sink.Write(archive) ? TStatus::Success() : IoErrorWhileSaving();
}

}  // namespace vx
