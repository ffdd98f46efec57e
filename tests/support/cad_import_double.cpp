// A stand-in for the CAD import program (vx_cadimport) that misbehaves as the tests ask: started
// as the program starts the import program, it reads the first line of the file it is given and
// does what that line names:
//   echo        sends what it was started with (every argument, what standard input holds, which
//               descriptors above the records' are open) as messages, then a facet and a
//               result Done with the warning "warned"
//   crash       sends a message and a facet, then dies of SIGSEGV
//   abort       writes 10,000 bytes to its error output, then aborts
//   exit        sends a message, then exits with status 3
//   cut         sends the first half of a facet record, then exits with status 0
//   no-result   sends a message, then exits with status 0
//   bad-tag     sends a record with an unknown tag
//   long-text   sends the header of a message longer than any allowed
//   after-result  sends a result, then a message
//   quiet       sends nothing for 400 ms, then a result Done
//   endless     sends facets until it is stopped
//   deaf        ignores SIGTERM, sends a message and waits
//   frozen      sends a message, then nothing (no heartbeat either) for 60 s
//   out-of-memory  sends a message and a facet, then exits as the import program does when an
//               allocation fails
#include "import/cad/cad_frames.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

void Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(vx::kCADFramesFd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) _exit(4);
    done += static_cast<size_t>(n);
  }
}

void Message(const std::string& text) {
  std::string out;
  vx::AppendMessageFrame(out, text);
  Write(out);
}

void Facet(float z) {
  std::string out;
  vx::AppendFacetFrame(out, {0, 0, z, 1, 0, z, 0, 1, z, 1, 0, 0});
  Write(out);
}

void Result(const vx::TCADImportResult& result) {
  std::string out;
  vx::AppendResultFrame(out, result);
  Write(out);
}

void Echo(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) Message("argument " + std::string(argv[i]));
  char byte = 0;
  Message("standard input gives " + std::to_string(read(STDIN_FILENO, &byte, 1)) + " bytes");
  std::string open = "open descriptors above the records':";
  for (int fd = vx::kCADFramesFd + 1; fd < 1024; ++fd)
    if (fcntl(fd, F_GETFD) >= 0) open += " " + std::to_string(fd);
  Message(open);
  Facet(1);
  Result({vx::TCADImportStatus::Done, "", "warned"});
}

}  // namespace

int main(int argc, char** argv) {
  vx::TCADImportArgs args;
  if (!vx::ParseCADImportArguments(argc, argv, args)) return 2;
  std::ifstream in(args.FileName);
  std::string mode;
  std::getline(in, mode);
  in.close();
  using std::chrono::milliseconds;
  if (mode == "echo") {
    Echo(argc, argv);
  } else if (mode == "crash") {
    Message("Start part Crash");
    Facet(1);
    // Without the handlers a sanitizer may have installed, so that the signal ends the process.
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
  } else if (mode == "abort") {
    std::string text = "first line\n\ttabbed\x01 line\n";
    while (text.size() < 10000) text += "more of the report \xc3\xa9 ";
    if (write(STDERR_FILENO, text.data(), text.size()) < 0) return 5;
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
  } else if (mode == "exit") {
    Message("Start part Exit");
    return 3;
  } else if (mode == "cut") {
    std::string out;
    vx::AppendFacetFrame(out, {});
    Write(out.substr(0, out.size() / 2));
  } else if (mode == "no-result") {
    Message("Start part Unfinished");
  } else if (mode == "bad-tag") {
    Write(std::string("\x09\x01\x00\x00\x00x", 6));
  } else if (mode == "long-text") {
    Write(std::string("\x01\xff\xff\xff\xff", 5));
    std::this_thread::sleep_for(milliseconds(10'000));
  } else if (mode == "after-result") {
    Result({});
    Message("End part");
  } else if (mode == "quiet") {
    std::this_thread::sleep_for(milliseconds(400));
    Result({});
  } else if (mode == "endless") {
    for (float z = 0;; ++z) Facet(z);
  } else if (mode == "frozen") {
    Message("Start part Frozen");
    std::this_thread::sleep_for(milliseconds(60'000));
  } else if (mode == "out-of-memory") {
    Message("Start part Hungry");
    Facet(1);
    _exit(vx::kCADExitOutOfMemory);
  } else if (mode == "deaf") {
    std::signal(SIGTERM, SIG_IGN);
    Message("Start part Deaf");
    std::this_thread::sleep_for(milliseconds(60'000));
  } else {
    return 2;
  }
  return 0;
}
