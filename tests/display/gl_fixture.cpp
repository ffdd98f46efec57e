#include "gl_fixture.h"

#include "model/globals.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

namespace vx::test {
namespace {

// EGL is opened at run time like libGL, so the test program links no GL library either.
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
  e.GetPlatformDisplayEXT = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      e.GetProcAddress("eglGetPlatformDisplayEXT"));
  return true;
}

// A compatibility-profile context on `display`; with_pbuffer also makes a 1x1 pbuffer to be
// current on (the FBO is what the tests draw into either way).
bool MakeContext(TContext& c, EGLDisplay display, bool with_pbuffer) {
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !c.Egl.Initialize(display, &major, &minor)) return false;
  if (!c.Egl.BindAPI(EGL_OPENGL_API)) return false;
  const EGLint config_attribs[] = {EGL_SURFACE_TYPE,    with_pbuffer ? EGL_PBUFFER_BIT : 0,
                                   EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                   EGL_RED_SIZE,        8,
                                   EGL_GREEN_SIZE,      8,
                                   EGL_BLUE_SIZE,       8,
                                   EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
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
  c.Display = display;
  c.Surface = surface;
  c.Context = context;
  return true;
}

void CreateSharedContext(TContext& c) {
  c.Tried = true;
  if (!LoadEgl(c.Egl, c.Failure)) return;
  if (c.Egl.GetPlatformDisplayEXT &&
      MakeContext(c, c.Egl.GetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA,
                                                 EGL_DEFAULT_DISPLAY, nullptr),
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

const std::string& GLContextTest::ContextKind() { return Shared().Kind; }

void GLContextTest::SetUp() {
  ResetProgramState();
  ASSERT_TRUE(EnsureOpenGLLoaded()) << OpenGLLoadError();
  TContext& c = Shared();
  if (!c.Tried) CreateSharedContext(c);
  if (!c.Ready) GTEST_SKIP() << "no OpenGL context: " << c.Failure;
  ASSERT_TRUE(c.Egl.MakeCurrent(c.Display, c.Surface, c.Surface, c.Context));
  current_ = true;
  ASSERT_NE(gl.glGenFramebuffers, nullptr);
  gl.glGenFramebuffers(1, &framebuffer_);
  gl.glGenRenderbuffers(1, &colour_buffer_);
  gl.glGenRenderbuffers(1, &depth_buffer_);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, colour_buffer_);
  gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
  gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                               colour_buffer_);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, depth_buffer_);
  gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
  gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                               depth_buffer_);
  ASSERT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  gl.glDrawBuffer(GL_COLOR_ATTACHMENT0);
  gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
  gl.glViewport(0, 0, kWidth, kHeight);
  g.Viewport = {0, 0, kWidth, kHeight};
}

void GLContextTest::TearDown() {
  if (!current_) return;
  TContext& c = Shared();
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.glDeleteRenderbuffers(1, &colour_buffer_);
  gl.glDeleteRenderbuffers(1, &depth_buffer_);
  gl.glDeleteFramebuffers(1, &framebuffer_);
  EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
  c.Egl.MakeCurrent(c.Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  current_ = false;
}

TPixel GLContextTest::ReadPixel(int x, int y) {
  TPixel p{};
  gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
  return p;
}

}  // namespace vx::test
