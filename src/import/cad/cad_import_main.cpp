// vx_cadimport, the CAD import program: runs one STEP or IGES import in a process of its own and
// sends its messages, facets and result to the program as records (cad_frames.h) on file
// descriptor kCADFramesFd. The program starts it (cad_process.cpp); it takes no input and is not
// meant to be started by hand:
//   vx_cadimport --import CHORD ANGLE EDGE ASPECT READ_BLANKED CREATE_BREPS FILE
// The process may be ended by the file it reads (OpenCASCADE crashes on some damaged files); the
// program then sees it die and fails the load. SIGTERM asks the import to stop; the program
// follows it with SIGKILL when the import does not stop soon.
#include "import/cad/cad_frames.h"
#include "import/cad/occt_import.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VX_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define VX_THREAD_SANITIZER 1
#endif

namespace {

// Facets are sent in blocks of about this size; messages at once.
constexpr size_t kSendBlock = 65536;

std::string pending;

// Writes what is pending; a program that no longer reads ends the import.
void Send() {
  size_t done = 0;
  while (done < pending.size()) {
    const ssize_t n = write(vx::kCADFramesFd, pending.data() + done, pending.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(3);
    done += static_cast<size_t>(n);
  }
  pending.clear();
}

void OnMessage(const char* text) {
  // The program sends heartbeats of its own while it waits for records.
  if (std::string_view(text) == "Heartbeat") return;
  vx::AppendMessageFrame(pending, text);
  Send();
}

void OnFacet(const vx::TCADFacet* facet) {
  vx::AppendFacetFrame(pending, *facet);
  if (pending.size() >= kSendBlock) Send();
}

void OnTerminate(int) { vx::StopCADImportInProcess(); }

// No import of a file may take more than 4 GB of memory; beyond it allocations fail, which
// OpenCASCADE reports as a failure of its own or which ends the process.
void LimitMemory() {
#if defined(VX_ADDRESS_SANITIZER) || defined(VX_THREAD_SANITIZER)
  // The sanitizers reserve terabytes of address space for their shadow memory: their own limit
  // on resident memory (the default options below) stands in for the address-space limit.
#else
  constexpr rlim_t kMemoryLimit = rlim_t{4} << 30;
  const rlimit limit{kMemoryLimit, kMemoryLimit};
  setrlimit(RLIMIT_AS, &limit);
#endif
}

}  // namespace

#ifdef VX_ADDRESS_SANITIZER
// The same 4 GB, as resident memory.
extern "C" const char* __asan_default_options() { return "hard_rss_limit_mb=4096"; }
#endif
#ifdef VX_THREAD_SANITIZER
extern "C" const char* __tsan_default_options() { return "hard_rss_limit_mb=4096"; }
#endif

int main(int argc, char** argv) {
  vx::TCADImportArgs args;
  if (!vx::ParseCADImportArguments(argc, argv, args) || fcntl(vx::kCADFramesFd, F_GETFD) < 0) {
    std::fprintf(stderr, "vx_cadimport is started by Vexlora to import a STEP or IGES file.\n");
    return 2;
  }
  // The import ends with the program that started it, even when that program is killed.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  LimitMemory();
  struct sigaction stop = {};
  stop.sa_handler = OnTerminate;
  sigaction(SIGTERM, &stop, nullptr);

  const vx::TCADImportResult result = vx::ImportCADInProcess(
      args.FileName.c_str(), args.ChordHeight, args.AngleTolerance, args.MaxEdgeLength,
      args.MaxAspectRatio, args.ReadBlanked, args.CreateBreps, OnMessage, nullptr, OnFacet);
  vx::AppendResultFrame(pending, result);
  Send();
  return 0;
}
