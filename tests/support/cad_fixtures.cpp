#include "support/cad_fixtures.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Poly_Triangulation.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Reader.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <stdexcept>

namespace vx::test {

namespace {

void Quiet() { Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream)); }

TopLoc_Location At(double x, double y, double z) {
  gp_Trsf t;
  t.SetTranslation(gp_Vec(x, y, z));
  return TopLoc_Location(t);
}

struct TDoc {
  Handle(TDocStd_Document) doc;
  Handle(XCAFDoc_ShapeTool) shapes;
  Handle(XCAFDoc_ColorTool) colours;
  TDoc() {
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    colours = XCAFDoc_DocumentTool::ColorTool(doc->Main());
  }
  ~TDoc() { XCAFApp_Application::GetApplication()->Close(doc); }
  TDF_Label Part(const TopoDS_Shape& shape, const char* name) {
    const TDF_Label label = shapes->AddShape(shape, false);
    TDataStd_Name::Set(label, name);
    return label;
  }
  TDF_Label Assembly(const char* name) {
    const TDF_Label label = shapes->NewShape();
    TDataStd_Name::Set(label, name);
    return label;
  }
  void Colour(const TDF_Label& label, double r, double g, double b) {
    colours->SetColor(label, Quantity_Color(r, g, b, Quantity_TOC_RGB), XCAFDoc_ColorSurf);
  }
};

// A wavy B-spline face over [0, size] x [0, size] at height 0 (phase shifts the wave).
TopoDS_Face WaveFace(double size, double phase) {
  TColgp_Array2OfPnt points(1, 6, 1, 6);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      const double x = size * (i - 1) / 5, y = size * (j - 1) / 5;
      points(i, j) = gp_Pnt(x, y, 2.0 * std::sin(0.4 * x + phase) * std::cos(0.3 * y));
    }
  const Handle(Geom_BSplineSurface) surface = GeomAPI_PointsToBSplineSurface(points).Surface();
  return BRepBuilderAPI_MakeFace(surface, 1e-6);
}

TopoDS_Shape FixtureShape(TCadFixture fixture, TCadFormat format) {
  switch (fixture) {
    case TCadFixture::kSolid: {
      const TopoDS_Shape box = BRepPrimAPI_MakeBox(40, 30, 20).Shape();
      const TopoDS_Shape hole =
          BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, -5), gp_Dir(0, 0, 1)), 5, 30).Shape();
      return BRepAlgoAPI_Cut(box, hole).Shape();
    }
    case TCadFixture::kSurfaces: {
      BRep_Builder b;
      TopoDS_Compound c;
      b.MakeCompound(c);
      b.Add(c, WaveFace(20, 0));
      b.Add(c, WaveFace(20, 1).Moved(At(30, 0, 0)));
      return c;
    }
    case TCadFixture::kCurves: {
      BRep_Builder b;
      TopoDS_Compound c;
      b.MakeCompound(c);
      b.Add(c, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Edge());
      b.Add(c,
            BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1)), 4)).Edge());
      return c;
    }
    case TCadFixture::kInchBox: {
      // The STEP writer writes the shape's numbers in the file's unit as they are; the IGES
      // writer converts them from millimetres.
      const double side = format == TCadFormat::Iges ? 25.4 : 1.0;
      return BRepPrimAPI_MakeBox(side, side, side).Shape();
    }
    case TCadFixture::kSheets: {
      const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(10, 30).Shape();
      BRepBuilderAPI_Sewing sewing(1e-6);
      for (TopExp_Explorer f(cylinder, TopAbs_FACE); f.More(); f.Next()) {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        BRepAdaptor_Surface surface(face);
        if (surface.GetType() == GeomAbs_Cylinder)
          sewing.Add(face.Reversed());
        else if (surface.Plane().Location().Z() > 15)
          sewing.Add(face);
      }
      sewing.Perform();
      return sewing.SewedShape();
    }
    case TCadFixture::kAssembly:
    case TCadFixture::kBoxes:
      break;
  }
  return {};
}

void Write(TDoc& d, TCadFormat format, const std::string& path, bool inch) {
  Quiet();
  if (format == TCadFormat::Iges) {
    IGESCAFControl_Writer writer;
    Interface_Static::SetCVal("write.iges.unit", inch ? "IN" : "MM");
    writer.SetColorMode(true);
    writer.SetNameMode(true);
    if (!writer.Transfer(d.doc) || !writer.Write(path.c_str()))
      throw std::runtime_error("cannot write " + path);
    return;
  }
  STEPCAFControl_Writer writer;
  Interface_Static::SetCVal("write.step.schema",
                            format == TCadFormat::StepAP203 ? "AP203" : "AP214IS");
  Interface_Static::SetCVal("write.step.unit", inch ? "INCH" : "MM");
  writer.SetColorMode(true);
  writer.SetNameMode(true);
  if (!writer.Transfer(d.doc, STEPControl_AsIs) || writer.Write(path.c_str()) != IFSelect_RetDone)
    throw std::runtime_error("cannot write " + path);
}

}  // namespace

void WriteCadFixture(TCadFixture fixture, TCadFormat format, const std::string& path) {
  TDoc d;
  switch (fixture) {
    case TCadFixture::kAssembly: {
      const TDF_Label bolt = d.Part(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), "Bolt");
      d.Colour(bolt, 1, 0, 0);
      const TDF_Label pin = d.Part(BRepPrimAPI_MakeCylinder(5, 40).Shape(), "Pin");
      d.Colour(pin, 0, 0, 1);
      const TDF_Label frame = d.Assembly("Frame");
      d.shapes->AddComponent(frame, bolt, At(0, 0, 0));
      d.shapes->AddComponent(frame, bolt, At(100, 0, 0));
      const TDF_Label car = d.Assembly("Car");
      d.shapes->AddComponent(car, frame, At(0, 0, 0));
      d.shapes->AddComponent(car, frame, At(0, 0, 200));
      d.shapes->AddComponent(car, pin, At(0, 100, 0));
      d.shapes->UpdateAssemblies();
      break;
    }
    case TCadFixture::kSolid:
      d.Colour(d.Part(FixtureShape(fixture, format), "Block"), 0, 1, 0);
      break;
    case TCadFixture::kSurfaces:
      d.Part(FixtureShape(fixture, format), "Skin");
      break;
    case TCadFixture::kCurves:
      d.Part(FixtureShape(fixture, format), "Wires");
      break;
    case TCadFixture::kInchBox:
      d.Part(FixtureShape(fixture, format), "Cube");
      break;
    case TCadFixture::kBoxes: {
      const TDF_Label row = d.Assembly("Row");
      const char* const names[] = {"Small", "Middle", "Large"};
      for (int i = 0; i < 3; ++i) {
        const double side = 10.0 * (i + 1);
        const TDF_Label box = d.Part(BRepPrimAPI_MakeBox(side, side, side).Shape(), names[i]);
        d.shapes->AddComponent(row, box, At(100.0 * i, 0, 0));
      }
      d.shapes->UpdateAssemblies();
      break;
    }
    case TCadFixture::kSheets:
      d.Part(FixtureShape(fixture, format), "Hood");
      d.Part(FixtureShape(TCadFixture::kCurves, format), "Guides");
      break;
  }
  Write(d, format, path, fixture == TCadFixture::kInchBox);
}

void WriteBsplineAssembly(int parts, const std::string& path) {
  TDoc d;
  const TDF_Label grid = d.Assembly("Grid");
  for (int i = 0; i < parts; ++i) {
    const TopoDS_Shape prism =
        BRepPrimAPI_MakePrism(WaveFace(20, 0.1 * i), gp_Vec(0, 0, 5 + 0.01 * i)).Shape();
    const TopoDS_Shape wave = BRepBuilderAPI_NurbsConvert(prism, true).Shape();
    const TDF_Label part = d.Part(wave, "Wave");
    d.Colour(part, (i % 3) / 2.0, 0.5, 1 - (i % 5) / 4.0);
    d.shapes->AddComponent(grid, part, At(25.0 * (i % 10), 25.0 * (i / 10), 0));
  }
  d.shapes->UpdateAssemblies();
  Write(d, TCadFormat::StepAP214, path, false);
}

int MeshedTriangleCount(const std::string& path, double chord_height, double angle_degrees) {
  Quiet();
  TopoDS_Shape shape;
  const bool iges = path.size() > 4 && path.compare(path.size() - 4, 4, ".igs") == 0;
  if (iges) {
    IGESControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return -1;
    reader.TransferRoots();
    shape = reader.OneShape();
  } else {
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return -1;
    reader.TransferRoots();
    shape = reader.OneShape();
  }
  IMeshTools_Parameters p;
  p.Deflection = chord_height;
  p.Angle = angle_degrees * M_PI / 180;
  p.InParallel = true;
  BRepMesh_IncrementalMesh mesher(shape, p);
  int count = 0;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation) tri =
        BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), location);
    if (!tri.IsNull()) count += tri->NbTriangles();
  }
  return count;
}

}  // namespace vx::test
