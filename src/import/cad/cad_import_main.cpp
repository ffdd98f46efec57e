// vx_cadimport, the CAD import program: runs one STEP or IGES import in a process of its own and
// sends its messages, facets and result to the program as records (cad_frames.h) on file
// descriptor kCADFramesFd. The program starts it (cad_process.cpp); it takes no input and is not
// meant to be started by hand:
//   vx_cadimport --import CHORD ANGLE EDGE ASPECT READ_BLANKED CREATE_BREPS MEMORY_MB FILE
// The process may be ended by the file it reads (OpenCASCADE crashes on some damaged files); the
// program then sees it die and fails the load. SIGTERM asks the import to stop; the program
// follows it with SIGKILL when the import does not stop soon.
//
// The import may take MEMORY_MB of memory. The first allocation that fails ends the process with
// kCADExitOutOfMemory at once: OpenCASCADE's mesher takes a failed allocation for a face it
// cannot mesh and goes on, which would end in a model with faces missing reported as complete.
// A heartbeat record goes out at least every kHeartbeatEvery while the import runs, so that the
// program can tell a frozen import from a slow one.
#include "import/cad/cad_frames.h"
#include "import/cad/occt_import.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fcntl.h>
#include <malloc.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define VX_THREAD_SANITIZER 1
#endif
#if __has_feature(memory_sanitizer)
#define VX_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VX_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define VX_THREAD_SANITIZER 1
#endif
#if defined(VX_THREAD_SANITIZER) || defined(VX_ADDRESS_SANITIZER)
// The sanitizer's own allocator serves the process: allocations are not replaced here.
#define VX_SANITIZER_ALLOCATOR 1
#endif

namespace {

// Facets are sent in blocks of about this size; messages at once.
constexpr size_t kSendBlock = 65536;

std::string pending;

// How often the heartbeats of the import layer are passed on.
constexpr auto kHeartbeatEvery = std::chrono::milliseconds(200);
std::chrono::steady_clock::time_point last_heartbeat;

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
  // The program makes the heartbeats its window sees; these say only that the import lives.
  if (std::string_view(text) == "Heartbeat") {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_heartbeat < kHeartbeatEvery) return;
    last_heartbeat = now;
  }
  vx::AppendMessageFrame(pending, text);
  Send();
}

void OnFacet(const vx::TCADFacet* facet) {
  vx::AppendFacetFrame(pending, *facet);
  if (pending.size() >= kSendBlock) Send();
}

void OnTerminate(int) { vx::StopCADImportInProcess(); }

[[noreturn]] void OutOfMemory() { _exit(vx::kCADExitOutOfMemory); }

// No import of a file may take more than its limit of memory (4 GB unless the program asks for
// less); beyond it allocations fail, and the first that fails ends the import.
void LimitMemory(int32_t megabytes) {
  const rlim_t bytes = static_cast<rlim_t>(megabytes) << 20;
#ifdef VX_SANITIZER_ALLOCATOR
  // A sanitizer reserves terabytes of address space for its shadow memory and serves the
  // allocations itself: the resident memory is watched against the limit instead (for
  // AddressSanitizer its own limit, __asan_default_options below, is the backstop).
  std::thread([bytes] {
    const long page = sysconf(_SC_PAGESIZE);
    for (;;) {
      long long size = 0, resident = 0;
      if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
      }
      if (static_cast<rlim_t>(resident) * static_cast<rlim_t>(page) > bytes) OutOfMemory();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }).detach();
#else
  // glibc reserves 64 MB of address space for each thread's arena: a few arenas are enough.
  mallopt(M_ARENA_MAX, 4);
  const rlimit limit{bytes, bytes};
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
#ifndef VX_SANITIZER_ALLOCATOR
// Every allocation of the process (its own, OpenCASCADE's, the C++ library's) comes here first.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);

void* malloc(size_t size) {
  void* p = __libc_malloc(size);
  if (!p && size) OutOfMemory();
  return p;
}
void* calloc(size_t count, size_t size) {
  void* p = __libc_calloc(count, size);
  if (!p && count && size) OutOfMemory();
  return p;
}
void* realloc(void* block, size_t size) {
  void* p = __libc_realloc(block, size);
  if (!p && size) OutOfMemory();
  return p;
}
void* memalign(size_t alignment, size_t size) {
  void* p = __libc_memalign(alignment, size);
  if (!p && size) OutOfMemory();
  return p;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, size);
  if (!p && size) OutOfMemory();
  *out = p;
  return 0;
}
void* valloc(size_t size) {
  void* p = __libc_valloc(size);
  if (!p && size) OutOfMemory();
  return p;
}
void* pvalloc(size_t size) {
  void* p = __libc_pvalloc(size);
  if (!p && size) OutOfMemory();
  return p;
}
}
#endif

int main(int argc, char** argv) {
  vx::TCADImportArgs args;
  if (!vx::ParseCADImportArguments(argc, argv, args) || fcntl(vx::kCADFramesFd, F_GETFD) < 0) {
    std::fprintf(stderr, "vx_cadimport is started by Vexlora to import a STEP or IGES file.\n");
    return 2;
  }
  // The import ends with the program that started it, even when that program is killed.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  LimitMemory(args.MemoryLimitMB);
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
