/*
 * Loads libEGL at run time and keeps one OpenGL context for drawing without a window. The state
 * sits in a single TContext that the first request fills, whether the attempt succeeds or fails;
 * later requests only make the stored context current or repeat the stored reason.
 * OpenOffscreenView builds on this in a fixed order: GL functions, context, frame, then viewport,
 * each step needing the one before.
 */
#include "display/offscreen_context.h"

#include "display/gl_library.h"
#include "model/globals.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

namespace vx {
namespace {

// After LoadEgl succeeds the pointers are set, except that GetPlatformDisplayEXT may be null,
// because it belongs to an extension.
struct TEgl {
  PFNEGLGETPROCADDRESSPROC GetProcAddress = nullptr;
  PFNEGLGETDISPLAYPROC GetDisplay = nullptr;
  PFNEGLINITIALIZEPROC Initialize = nullptr;
  PFNEGLBINDAPIPROC BindAPI = nullptr;
  PFNEGLCHOOSECONFIGPROC ChooseConfig = nullptr;
  PFNEGLCREATECONTEXTPROC CreateContext = nullptr;
  PFNEGLCREATEPBUFFERSURFACEPROC CreatePbufferSurface = nullptr;
  PFNEGLMAKECURRENTPROC MakeCurrent = nullptr;
  PFNEGLQUERYSTRINGPROC QueryString = nullptr;
  PFNEGLGETERRORPROC GetError = nullptr;
  PFNEGLGETPLATFORMDISPLAYEXTPROC GetPlatformDisplayEXT = nullptr;
};

struct TContext {
  // Set before the attempt starts, so Tried without Ready means a failure that is remembered and
  // not tried again.
  bool Tried = false;
  bool Ready = false;
  std::string Kind;
  std::string Failure;
  TEgl Egl;
  EGLDisplay Display = EGL_NO_DISPLAY;
  EGLSurface Surface = EGL_NO_SURFACE;
  EGLContext Context = EGL_NO_CONTEXT;
};

TContext& Shared() {
  static TContext context;
  return context;
}

template <class F>
bool Sym(void* lib, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(lib, name));
  return f != nullptr;
}

bool LoadEgl(TEgl& e, std::string& failure) {
  // The library has to stay loaded as long as the pointers in e are used, so the handle is not
  // closed after success.
  void* lib = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    failure = "libEGL.so.1 not found";
    return false;
  }
  bool ok = Sym(lib, "eglGetProcAddress", e.GetProcAddress) &&
            Sym(lib, "eglGetDisplay", e.GetDisplay) && Sym(lib, "eglInitialize", e.Initialize) &&
            Sym(lib, "eglBindAPI", e.BindAPI) && Sym(lib, "eglChooseConfig", e.ChooseConfig) &&
            Sym(lib, "eglCreateContext", e.CreateContext) &&
            Sym(lib, "eglCreatePbufferSurface", e.CreatePbufferSurface) &&
            Sym(lib, "eglMakeCurrent", e.MakeCurrent) &&
            Sym(lib, "eglQueryString", e.QueryString) && Sym(lib, "eglGetError", e.GetError);
  if (!ok) {
    failure = "libEGL.so.1 lacks core entry points";
    return false;
  }
  // Extension functions need not be exported by the library, so this one is asked for through EGL.
  // A non-null pointer does not prove support; MakeContext still has to cope with EGL_NO_DISPLAY.
  e.GetPlatformDisplayEXT = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      e.GetProcAddress("eglGetPlatformDisplayEXT"));
  return true;
}

// A compatibility-profile context on `display`; with_pbuffer also makes a 1x1 pbuffer to be
// current on (the framebuffer object is what is drawn into either way).
bool MakeContext(TContext& c, EGLDisplay display, bool with_pbuffer) {
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !c.Egl.Initialize(display, &major, &minor)) return false;
  // EGL creates contexts for the API bound at that moment, and its default is OpenGL ES.
  if (!c.Egl.BindAPI(EGL_OPENGL_API)) return false;
  // A surface type of 0 asks for no surface support at all. Leaving the attribute out would not do
  // the same, since EGL then defaults to window-capable configs.
  const EGLint config_attribs[] = {EGL_SURFACE_TYPE,
                                   with_pbuffer ? EGL_PBUFFER_BIT : 0,
                                   EGL_RENDERABLE_TYPE,
                                   EGL_OPENGL_BIT,
                                   EGL_RED_SIZE,
                                   8,
                                   EGL_GREEN_SIZE,
                                   8,
                                   EGL_BLUE_SIZE,
                                   8,
                                   EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // EGL reports success even when no config matches, so the count must be checked as well.
  if (!c.Egl.ChooseConfig(display, config_attribs, &config, 1, &count) || count < 1) return false;
  const EGLint context_attribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  EGLContext context = c.Egl.CreateContext(display, config, EGL_NO_CONTEXT, context_attribs);
  if (context == EGL_NO_CONTEXT) return false;
  EGLSurface surface = EGL_NO_SURFACE;
  if (with_pbuffer) {
    const EGLint pbuffer_attribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    surface = c.Egl.CreatePbufferSurface(display, config, pbuffer_attribs);
    if (surface == EGL_NO_SURFACE) return false;
  }
  if (!c.Egl.MakeCurrent(display, surface, surface, context)) return false;
  // Stored only after the context has become current, so a failed surfaceless attempt leaves these
  // fields untouched for the pbuffer attempt.
  c.Display = display;
  c.Surface = surface;
  c.Context = context;
  return true;
}

void CreateSharedContext(TContext& c) {
  c.Tried = true;
  if (!LoadEgl(c.Egl, c.Failure)) return;
  if (c.Egl.GetPlatformDisplayEXT &&
      MakeContext(
          c,
          c.Egl.GetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr),
          false)) {
    c.Kind = "surfaceless";
  } else if (MakeContext(c, c.Egl.GetDisplay(EGL_DEFAULT_DISPLAY), true)) {
    c.Kind = "pbuffer";
  } else {
    c.Failure = "no EGL display offers an OpenGL context";
    return;
  }
  c.Ready = true;
}

}  // namespace

bool MakeOffscreenContextCurrent(std::string& failure) {
  TContext& c = Shared();
  if (!c.Tried) CreateSharedContext(c);
  if (!c.Ready) {
    failure = c.Failure;
    return false;
  }
  // Needed on later calls too, since ReleaseOffscreenContext or other code may have changed what
  // is current on this thread.
  if (!c.Egl.MakeCurrent(c.Display, c.Surface, c.Surface, c.Context)) {
    failure = "the off-screen context could not be made current";
    return false;
  }
  return true;
}

const std::string& OffscreenContextKind() { return Shared().Kind; }

void ReleaseOffscreenContext() {
  TContext& c = Shared();
  // Without this test MakeCurrent could be called through a null pointer, as it is set only by
  // LoadEgl.
  if (!c.Ready) return;
  c.Egl.MakeCurrent(c.Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool OpenOffscreenView(int width, int height, TOffscreenFrame& frame, std::string& failure) {
  frame = TOffscreenFrame();
  if (!EnsureOpenGLLoaded()) {
    failure = OpenGLLoadError();
    return false;
  }
  if (!MakeOffscreenContextCurrent(failure)) return false;
  if (!CreateOffscreenFrame(width, height, frame)) {
    // Tells a context without framebuffer objects from a size that was refused: with a limit of
    // 16384, a request for 20000 x 100 names both figures.
    const int max_size = MaxOffscreenSize();
    failure = max_size <= 0 ? "the context offers no framebuffer objects"
                            : "no off-screen frame of " + std::to_string(width) + " x " +
                                  std::to_string(height) + " (at most " + std::to_string(max_size) +
                                  " each way)";
    return false;
  }
  // Reached only when the frame exists, so a failed call leaves the previous viewport in
  // g.Display.
  g.Display.Viewport = {0, 0, width, height};
  g.Display.DevicePixelRatio = 1.0;
  SetGLViewport(g.Display.Viewport);
  return true;
}

}  // namespace vx
