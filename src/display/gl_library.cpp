#include "display/gl_library.h"

#include "model/globals.h"
#include "model/hooks.h"

#include <dlfcn.h>

#include <cfenv>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace vx {

TGLEntryPoints gl;

namespace {

void* opengl_handle = nullptr;
void* glu_handle = nullptr;
std::string load_error;

template <class F>
void Bind(void* handle, const char* name, F& entry) {
  entry = reinterpret_cast<F>(dlsym(handle, name));
}

void ClearOpenGLEntries() {
#define VX_CLEAR(ret, name, params) gl.name = nullptr;
  VX_GL_REQUIRED(VX_CLEAR)
  VX_GL_OPTIONAL(VX_CLEAR)
#undef VX_CLEAR
}

void ClearGLUEntries() {
#define VX_CLEAR(ret, name, params) gl.name = nullptr;
  VX_GLU_REQUIRED(VX_CLEAR)
  VX_GLU_OPTIONAL(VX_CLEAR)
#undef VX_CLEAR
}

void* OpenLibrary(const std::string& name) {
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle && load_error.empty()) {
    const char* why = dlerror();
    load_error = why ? why : name + ": cannot be loaded";
  }
  return handle;
}

// Runs before main: the whole program computes with every exception masked.
[[maybe_unused]] const bool fp_masked_at_start = (MaskFloatingPointExceptions(), true);

}  // namespace

bool OpenGLLoaded() { return opengl_handle != nullptr; }
bool GLULoaded() { return glu_handle != nullptr; }
const std::string& OpenGLLoadError() { return load_error; }

bool ResolveOpenGLEntryPoints() {
  bool complete = true;
  auto note_missing = [&](const char* name) {
    if (complete) load_error = std::string("entry point missing: ") + name;
    complete = false;
  };
  if (opengl_handle) {
#define VX_BIND_REQUIRED(ret, name, params) \
  Bind(opengl_handle, #name, gl.name);      \
  if (!gl.name) note_missing(#name);
#define VX_BIND_OPTIONAL(ret, name, params) Bind(opengl_handle, #name, gl.name);
    VX_GL_REQUIRED(VX_BIND_REQUIRED)
    VX_GL_OPTIONAL(VX_BIND_OPTIONAL)
  }
  if (glu_handle) {
#undef VX_BIND_REQUIRED
#define VX_BIND_REQUIRED(ret, name, params) \
  Bind(glu_handle, #name, gl.name);         \
  if (!gl.name) note_missing(#name);
    VX_GLU_REQUIRED(VX_BIND_REQUIRED)
#undef VX_BIND_OPTIONAL
#define VX_BIND_OPTIONAL(ret, name, params) Bind(glu_handle, #name, gl.name);
    VX_GLU_OPTIONAL(VX_BIND_OPTIONAL)
  }
#undef VX_BIND_REQUIRED
#undef VX_BIND_OPTIONAL
  return complete;
}

void UnloadOpenGLLibraries() {
  if (opengl_handle) {
    dlclose(opengl_handle);
    opengl_handle = nullptr;
  }
  ClearOpenGLEntries();
}

bool LoadOpenGLLibraries(const std::string& opengl_name, const std::string& glu_name) {
  UnloadOpenGLLibraries();
  // A second load replaces the GLU library kept from the last one.
  if (glu_handle) {
    dlclose(glu_handle);
    glu_handle = nullptr;
  }
  ClearGLUEntries();
  load_error.clear();
  opengl_handle = OpenLibrary(opengl_name);
  glu_handle = OpenLibrary(glu_name);
  if (opengl_handle && glu_handle && ResolveOpenGLEntryPoints()) return true;
  // A library without an entry point the program calls is as good as missing: refusing it here
  // beats a jump through a null pointer in the middle of a frame.
  if (opengl_handle) dlclose(opengl_handle);
  if (glu_handle) dlclose(glu_handle);
  opengl_handle = nullptr;
  glu_handle = nullptr;
  ClearOpenGLEntries();
  ClearGLUEntries();
  return false;
}

bool EnsureOpenGLLoaded(const std::string& opengl_name, const std::string& glu_name) {
  if (opengl_handle) return true;
  return LoadOpenGLLibraries(opengl_name, glu_name);
}

std::string OpenGLMissingMessage(const std::string& opengl_name, const std::string& glu_name) {
  return "  DLL not found: " + opengl_name + " or " + glu_name +
         " !\r\n  Please Update your graphic card driver.";
}

bool CheckOpenGLLibraries(const std::string& opengl_name, const std::string& glu_name) {
  if (EnsureOpenGLLoaded(opengl_name, glu_name)) return true;
  CenteredMessageDlg(OpenGLMissingMessage(opengl_name, glu_name), TMsgDlgType::Error, mbOK);
  g.Startup.OpenGLFailed = true;
  return false;
}

void MaskFloatingPointExceptions() {
  // The portable part first (covers invalid, divide by zero, overflow, underflow, inexact).
  fedisableexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
  // The denormal-operand exception has no <fenv.h> name: set all six mask bits directly.
  _mm_setcsr(_mm_getcsr() | 0x1F80u);
  uint16_t cw = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  // Exceptions masked (bits 0..5), 64-bit mantissa (bits 8..9 = 11), round to nearest.
  cw = static_cast<uint16_t>((cw & ~0x0F3Fu) | 0x033Fu);
  __asm__ __volatile__("fldcw %0" : : "m"(cw));
#endif
}

}  // namespace vx
