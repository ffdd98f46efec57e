// Run-time binding of the system's OpenGL and GLU libraries. Every GL and GLU call of the
// program goes through the one table `gl`, filled by LoadOpenGLLibraries from dlopen/dlsym; the
// program never links libGL itself, so tests can put a recording stub into the table (copy the
// table, overwrite entries, copy it back) and a machine without GL still starts and says why.
//
// Contract:
// - Before a successful load every entry is null. A call through a null entry is a caller bug;
//   check OpenGLLoaded() (or EnsureOpenGLLoaded()) first.
// - After a successful load every required entry is non-null: a library that lacks one of them
//   counts as missing. Optional entries (framebuffer objects, rarely used GLU calls) may be null;
//   their users check them.
// - GL calls need a current context; GLU's tessellator and gluProject/gluUnProject do not.
// - Single-threaded: load and unload on the window's thread.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <string>

namespace vx {

inline constexpr const char* kOpenGLLibraryName = "libGL.so.1";
inline constexpr const char* kGLULibraryName = "libGLU.so.1";

// GL entry points the program cannot run without: X(return type, name, parameter list).
#define VX_GL_REQUIRED(X)                                                                          \
  X(void, glAccum, (GLenum op, GLfloat value))                                                     \
  X(void, glBegin, (GLenum mode))                                                                  \
  X(void, glBindTexture, (GLenum target, GLuint texture))                                          \
  X(void, glBitmap,                                                                                \
    (GLsizei w, GLsizei h, GLfloat xo, GLfloat yo, GLfloat xm, GLfloat ym, const GLubyte* bitmap)) \
  X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor))                                           \
  X(void, glCallList, (GLuint list))                                                               \
  X(void, glCallLists, (GLsizei n, GLenum type, const GLvoid* lists))                              \
  X(void, glClear, (GLbitfield mask))                                                              \
  X(void, glClearAccum, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                              \
  X(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a))                          \
  X(void, glClearDepth, (GLclampd depth))                                                          \
  X(void, glClipPlane, (GLenum plane, const GLdouble* equation))                                   \
  X(void, glColor3f, (GLfloat r, GLfloat g, GLfloat b))                                            \
  X(void, glColor4d, (GLdouble r, GLdouble g, GLdouble b, GLdouble a))                             \
  X(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                                 \
  X(void, glColor4ub, (GLubyte r, GLubyte g, GLubyte b, GLubyte a))                                \
  X(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer))        \
  X(void, glColorMaterial, (GLenum face, GLenum mode))                                             \
  X(void, glCopyPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum type))                     \
  X(void, glCullFace, (GLenum mode))                                                               \
  X(void, glDeleteLists, (GLuint list, GLsizei range))                                             \
  X(void, glDeleteTextures, (GLsizei n, const GLuint* textures))                                   \
  X(void, glDepthFunc, (GLenum func))                                                              \
  X(void, glDepthMask, (GLboolean flag))                                                           \
  X(void, glDepthRange, (GLclampd near_val, GLclampd far_val))                                     \
  X(void, glDisable, (GLenum cap))                                                                 \
  X(void, glDisableClientState, (GLenum array))                                                    \
  X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count))                                 \
  X(void, glDrawBuffer, (GLenum mode))                                                             \
  X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices))        \
  X(void, glDrawPixels, (GLsizei w, GLsizei h, GLenum format, GLenum type, const GLvoid* pixels))  \
  X(void, glEdgeFlag, (GLboolean flag))                                                            \
  X(void, glEnable, (GLenum cap))                                                                  \
  X(void, glEnableClientState, (GLenum array))                                                     \
  X(void, glEnd, (void))                                                                           \
  X(void, glEndList, (void))                                                                       \
  X(void, glFinish, (void))                                                                        \
  X(void, glFlush, (void))                                                                         \
  X(void, glFrontFace, (GLenum mode))                                                              \
  X(void, glFrustum, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f))     \
  X(GLuint, glGenLists, (GLsizei range))                                                           \
  X(void, glGenTextures, (GLsizei n, GLuint * textures))                                           \
  X(void, glGetBooleanv, (GLenum pname, GLboolean * params))                                       \
  X(void, glGetDoublev, (GLenum pname, GLdouble * params))                                         \
  X(GLenum, glGetError, (void))                                                                    \
  X(void, glGetFloatv, (GLenum pname, GLfloat * params))                                           \
  X(void, glGetIntegerv, (GLenum pname, GLint * params))                                           \
  X(void, glGetLightfv, (GLenum light, GLenum pname, GLfloat * params))                            \
  X(void, glGetMaterialfv, (GLenum face, GLenum pname, GLfloat * params))                          \
  X(const GLubyte*, glGetString, (GLenum name))                                                    \
  X(void, glHint, (GLenum target, GLenum mode))                                                    \
  X(GLboolean, glIsEnabled, (GLenum cap))                                                          \
  X(GLboolean, glIsList, (GLuint list))                                                            \
  X(void, glLightModelfv, (GLenum pname, const GLfloat* params))                                   \
  X(void, glLightModeli, (GLenum pname, GLint param))                                              \
  X(void, glLightfv, (GLenum light, GLenum pname, const GLfloat* params))                          \
  X(void, glLineStipple, (GLint factor, GLushort pattern))                                         \
  X(void, glLineWidth, (GLfloat width))                                                            \
  X(void, glListBase, (GLuint base))                                                               \
  X(void, glLoadIdentity, (void))                                                                  \
  X(void, glLoadMatrixd, (const GLdouble* m))                                                      \
  X(void, glLoadMatrixf, (const GLfloat* m))                                                       \
  X(void, glLogicOp, (GLenum opcode))                                                              \
  X(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param))                                 \
  X(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat* params))                        \
  X(void, glMatrixMode, (GLenum mode))                                                             \
  X(void, glMultMatrixd, (const GLdouble* m))                                                      \
  X(void, glMultMatrixf, (const GLfloat* m))                                                       \
  X(void, glNewList, (GLuint list, GLenum mode))                                                   \
  X(void, glNormal3f, (GLfloat x, GLfloat y, GLfloat z))                                           \
  X(void, glNormal3fv, (const GLfloat* v))                                                         \
  X(void, glNormalPointer, (GLenum type, GLsizei stride, const GLvoid* pointer))                   \
  X(void, glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f))       \
  X(void, glPixelStorei, (GLenum pname, GLint param))                                              \
  X(void, glPixelZoom, (GLfloat xfactor, GLfloat yfactor))                                         \
  X(void, glPointSize, (GLfloat size))                                                             \
  X(void, glPolygonMode, (GLenum face, GLenum mode))                                               \
  X(void, glPolygonOffset, (GLfloat factor, GLfloat units))                                        \
  X(void, glPopAttrib, (void))                                                                     \
  X(void, glPopMatrix, (void))                                                                     \
  X(void, glPushAttrib, (GLbitfield mask))                                                         \
  X(void, glPushMatrix, (void))                                                                    \
  X(void, glRasterPos2i, (GLint x, GLint y))                                                       \
  X(void, glRasterPos3f, (GLfloat x, GLfloat y, GLfloat z))                                        \
  X(void, glReadBuffer, (GLenum mode))                                                             \
  X(void, glReadPixels,                                                                            \
    (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid * pixels))         \
  X(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z))                             \
  X(void, glScalef, (GLfloat x, GLfloat y, GLfloat z))                                             \
  X(void, glShadeModel, (GLenum mode))                                                             \
  X(void, glTexCoord2f, (GLfloat s, GLfloat t))                                                    \
  X(void, glTexEnvi, (GLenum target, GLenum pname, GLint param))                                   \
  X(void, glTexImage2D,                                                                            \
    (GLenum target, GLint level, GLint internal_format, GLsizei w, GLsizei h, GLint border,        \
     GLenum format, GLenum type, const GLvoid* pixels))                                            \
  X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param))                             \
  X(void, glTranslated, (GLdouble x, GLdouble y, GLdouble z))                                      \
  X(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z))                                         \
  X(void, glVertex2d, (GLdouble x, GLdouble y))                                                    \
  X(void, glVertex2f, (GLfloat x, GLfloat y))                                                      \
  X(void, glVertex3d, (GLdouble x, GLdouble y, GLdouble z))                                        \
  X(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z))                                           \
  X(void, glVertex3fv, (const GLfloat* v))                                                         \
  X(void, glVertex3i, (GLint x, GLint y, GLint z))                                                 \
  X(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer))       \
  X(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h))

// Framebuffer objects (GL 3.0 / ARB_framebuffer_object): the off-screen frames. The library
// exports them; whether the current context supports them is asked at use.
#define VX_GL_OPTIONAL(X)                                            \
  X(void, glGenFramebuffers, (GLsizei n, GLuint * ids))              \
  X(void, glDeleteFramebuffers, (GLsizei n, const GLuint* ids))      \
  X(void, glBindFramebuffer, (GLenum target, GLuint id))             \
  X(GLenum, glCheckFramebufferStatus, (GLenum target))               \
  X(void, glFramebufferRenderbuffer,                                 \
    (GLenum target, GLenum attachment, GLenum rb_target, GLuint rb)) \
  X(void, glGenRenderbuffers, (GLsizei n, GLuint * ids))             \
  X(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* ids))     \
  X(void, glBindRenderbuffer, (GLenum target, GLuint id))            \
  X(void, glRenderbufferStorage, (GLenum target, GLenum format, GLsizei w, GLsizei h))

#define VX_GLU_REQUIRED(X)                                                               \
  X(void, gluDeleteTess, (GLUtesselator * tess))                                         \
  X(GLUtesselator*, gluNewTess, (void))                                                  \
  X(GLint, gluProject,                                                                   \
    (GLdouble ox, GLdouble oy, GLdouble oz, const GLdouble* model, const GLdouble* proj, \
     const GLint* view, GLdouble* wx, GLdouble* wy, GLdouble* wz))                       \
  X(void, gluTessBeginContour, (GLUtesselator * tess))                                   \
  X(void, gluTessBeginPolygon, (GLUtesselator * tess, GLvoid * data))                    \
  X(void, gluTessCallback, (GLUtesselator * tess, GLenum which, _GLUfuncptr fn))         \
  X(void, gluTessEndContour, (GLUtesselator * tess))                                     \
  X(void, gluTessEndPolygon, (GLUtesselator * tess))                                     \
  X(void, gluTessNormal, (GLUtesselator * tess, GLdouble x, GLdouble y, GLdouble z))     \
  X(void, gluTessProperty, (GLUtesselator * tess, GLenum which, GLdouble value))         \
  X(void, gluTessVertex, (GLUtesselator * tess, GLdouble * location, GLvoid * data))     \
  X(GLint, gluUnProject,                                                                 \
    (GLdouble wx, GLdouble wy, GLdouble wz, const GLdouble* model, const GLdouble* proj, \
     const GLint* view, GLdouble* ox, GLdouble* oy, GLdouble* oz))

#define VX_GLU_OPTIONAL(X)                                                                   \
  X(void, gluPerspective, (GLdouble fovy, GLdouble aspect, GLdouble z_near, GLdouble z_far)) \
  X(void, gluPickMatrix, (GLdouble x, GLdouble y, GLdouble w, GLdouble h, GLint * viewport)) \
  X(GLint, gluBuild2DMipmaps,                                                                \
    (GLenum target, GLint internal_format, GLsizei w, GLsizei h, GLenum format, GLenum type, \
     const void* data))                                                                      \
  X(const GLubyte*, gluErrorString, (GLenum error))                                          \
  X(const GLubyte*, gluGetString, (GLenum name))

#define VX_GL_ENTRY_FIELD(ret, name, params) ret(*name) params = nullptr;

// The entry points, named as the libraries export them.
struct TGLEntryPoints {
  VX_GL_REQUIRED(VX_GL_ENTRY_FIELD)
  VX_GL_OPTIONAL(VX_GL_ENTRY_FIELD)
  VX_GLU_REQUIRED(VX_GL_ENTRY_FIELD)
  VX_GLU_OPTIONAL(VX_GL_ENTRY_FIELD)
};

#undef VX_GL_ENTRY_FIELD

// The one table: gl.glBegin(GL_TRIANGLES).
extern TGLEntryPoints gl;

// Loads both libraries by name (after UnloadOpenGLLibraries) and resolves the entry points.
// True only when both libraries loaded and every required entry point resolved; otherwise
// whatever did load is released again and the table is left empty. Never shows anything.
bool LoadOpenGLLibraries(const std::string& opengl_name, const std::string& glu_name);
// True at once when the OpenGL library is loaded; otherwise loads the given libraries.
bool EnsureOpenGLLoaded(const std::string& opengl_name = kOpenGLLibraryName,
                        const std::string& glu_name = kGLULibraryName);
// Releases the OpenGL library and clears its entry points. The GLU library stays loaded (and its
// entries valid) until LoadOpenGLLibraries runs again or the process ends.
void UnloadOpenGLLibraries();
// Fills the table from the open handles. False when a required entry point of an open library is
// missing.
bool ResolveOpenGLEntryPoints();
bool OpenGLLoaded();
bool GLULoaded();
// Why the last load failed ("" after a successful one): the loader's own message, for logs.
const std::string& OpenGLLoadError();

// The start-up check, run once before any OpenGL window is made: when EnsureOpenGLLoaded fails,
// shows the error message through the UI hooks, sets g.Startup.OpenGLFailed and returns false; the
// caller then ends the program.
bool CheckOpenGLLibraries(const std::string& opengl_name = kOpenGLLibraryName,
                          const std::string& glu_name = kGLULibraryName);
// The message of that check.
std::string OpenGLMissingMessage(const std::string& opengl_name, const std::string& glu_name);

// Masks every floating-point exception (invalid, denormal, divide by zero, overflow, underflow,
// inexact) in the SSE and x87 control words, keeping round-to-nearest and 64-bit x87 precision,
// so geometry code gets infinities and NaNs instead of traps. Runs once when the program
// starts (a static initialiser of this library) and may be called again after a library that
// changed the control word.
void MaskFloatingPointExceptions();

}  // namespace vx
