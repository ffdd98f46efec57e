#include "gui_fixture.h"

#include "app/gl_panel.h"
#include "display/camera.h"
#include "display/gl_library.h"
#include "draw2d/cad_import.h"
#include "elements/element_services.h"
#include "model/globals.h"
#include "support/require.h"
#include "support/temp_dir.h"
#include "tools/annotation_editing.h"
#include "tools/tool_services.h"

#include <QApplication>
#include <QMouseEvent>
#include <QOpenGLWidget>

#include <cstdlib>
#include <fstream>

namespace vx::test {

std::string WriteBoxes(const std::string& name, const std::vector<std::array<float, 6>>& boxes) {
  const std::string path = ProcessTempPath(name).string();
  std::ofstream out(path);
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  out << "solid box\n";
  for (const auto& b : boxes) {
    const float p[8][3] = {{b[0], b[1], b[2]}, {b[3], b[1], b[2]}, {b[0], b[4], b[2]},
                           {b[3], b[4], b[2]}, {b[0], b[1], b[5]}, {b[3], b[1], b[5]},
                           {b[0], b[4], b[5]}, {b[3], b[4], b[5]}};
    for (const auto& q : quads) {
      const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
      for (const auto& t : tris) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (int c : t) out << "vertex " << p[c][0] << ' ' << p[c][1] << ' ' << p[c][2] << "\n";
        out << "endloop\nendfacet\n";
      }
    }
  }
  out << "endsolid box\n";
  return path;
}

namespace {

// A cube of edge 2 at (x, y, 0) as a VRML shape.
std::string Cube(float x, float y) {
  std::string s = "Shape { geometry IndexedFaceSet {\n  coord Coordinate { point [ ";
  for (int i = 0; i < 8; ++i) {
    if (i) s += ", ";
    s += std::to_string(x + ((i & 1) ? 1 : -1)) + " " + std::to_string(y + ((i & 2) ? 1 : -1)) +
         " " + std::to_string((i & 4) ? 1 : -1);
  }
  s +=
      " ] }\n  coordIndex [ 0 2 3 1 -1 4 5 7 6 -1 0 1 5 4 -1 2 6 7 3 -1 0 4 6 2 -1 1 3 7 5 -1 ]\n} "
      "}\n";
  return s;
}

// The three cubes: assembly_def and shell_def lead the DEF names, shell_node is the shells' node.
std::string WriteCubes(const std::string& name, const std::string& assembly_def,
                       const std::string& shell_def, const std::string& shell_node) {
  const std::string path = ProcessTempPath(name).string();
  const std::string shell = " " + shell_node + " { children [ ";
  std::ofstream out(path);
  out << "#VRML V2.0 utf8\n"
      << "DEF " << assembly_def << "wheels Group { children [\n"
      << "  DEF " << shell_def << "left" << shell << Cube(-4, 0) << " ] }\n"
      << "  DEF " << shell_def << "right" << shell << Cube(4, 0) << " ] }\n"
      << "] }\n"
      << "DEF " << shell_def << "body" << shell << Cube(0, 4) << " ] }\n";
  return path;
}

}  // namespace

std::string WriteAssembly() { return WriteCubes("vx_gui_assembly.wrl", "", "", "Transform"); }

std::string WriteNamedAssembly() {
  return WriteCubes("vx_gui_named_assembly.wrl", "Model=", "Shell=", "Group");
}

std::string WriteBox(const std::string& name, float lo, float hi) {
  return WriteBoxes(name, {{lo, lo, lo, hi, hi, hi}});
}

namespace {
constexpr char kCommandLineModelName[] = "vx_gui_cmdline_box.stl";
}  // namespace

const std::string& CommandLineModel() {
  static const std::string model = WriteBox(kCommandLineModelName, -1, 1);
  return model;
}

QApplication& GuiApp() {
  static int argc = 2;
  static std::string model = CommandLineModel();
  static char name[] = "vx_gui_tests";
  static char* argv[] = {name, model.data(), nullptr};
  static QApplication* app = new QApplication(argc, argv);  // lives until the program ends
  return *app;
}

void GuiWindowTest::SetUp() {
  if (!std::getenv("DISPLAY")) VX_MISSING("no display (the test run provides Xvfb)");
  GuiApp();
  // Every test starts on the same model file: a test before may have saved over it or moved it.
  WriteBox(kCommandLineModelName, -1, 1);
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    VX_MISSING("the off-screen platform shows no OpenGL window");
  ResetProgramState();
  SetUiHooks(&hooks_);
  ASSERT_TRUE(CheckOpenGLLibraries());
  InitDisplayServices();
  InitElementServices();
  InitAnnotationServices();
  InitToolServices();
  InitDrawing2DImportServices();
}

void GuiWindowTest::TearDown() {
  hooks_.SetWindow(nullptr);
  SetUiHooks(nullptr);
  ResetProgramState();
}

void GuiWindowTest::OpenWindow(TglRender& w, int width, int height) {
  hooks_.SetWindow(&w);
  w.resize(width, height);
  w.show();
  ASSERT_TRUE(Spin([] { return g.Scene.FileCount == 1; })) << "the command line's model is loaded";
  auto* panel = dynamic_cast<TOpenGLPanel*>(w.OpenGLPanel());
  ASSERT_NE(panel, nullptr) << "the panel has an OpenGL context on a real display";
  ASSERT_TRUE(Spin([&] { return panel->GLReady() && panel->PaintCount() > 0; }));
}

void GuiWindowTest::SendMouse(TglRender& w, QEvent::Type type, QPoint p, Qt::MouseButton button,
                              Qt::MouseButtons buttons) {
  QWidget* panel = w.OpenGLPanel();
  QMouseEvent e(type, QPointF(p), panel->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(panel, &e);
  QCoreApplication::processEvents();
}

QImage GuiWindowTest::Frame(TglRender& w) {
  auto* panel = dynamic_cast<TOpenGLPanel*>(w.OpenGLPanel());
  if (!panel) return QImage();
  const int paints = panel->PaintCount();
  panel->update();
  Spin([&] { return panel->PaintCount() > paints; });
  return panel->grabFramebuffer();
}

int DifferentPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

}  // namespace vx::test
