#include "publish/pdf3d/pdf_document.h"

#include "model/constants.h"
#include "publish/pdf3d/pdf_encrypt.h"
#include "publish/pdf3d/pdf_extensions.h"

#include <hpdf.h>
#include <hpdf_doc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <memory>

namespace vx {

namespace {

using namespace pdf3d;

struct TPageTexts {
  const char* Notice[3];
  const char* ExplodeLabel;
};

constexpr TPageTexts kEnglish = {
    {"If you see this message, please change", "\"Comments and Forms\" from Print Dialog to",
     "\"Document and Markups\""},
    "Explode / Move Parts"};
constexpr TPageTexts kGerman = {
    {"Wenn Sie diesen Text sehen, stellen Sie bitte",
     "\"Kommentare und Fomulare\" im Drucken Dialog", "auf \"Dokument und Markierungen\""},
    "Explosion / Teile bewegen"};

struct TButtonRow {
  const char* English;
  const char* German;
  int Glyph;
  int X, Y, Width, Height;
  const char* Call;
};

constexpr TButtonRow kButtons[] = {
    {"On/Off", "An/Aus", 22, 44, 30, 70, 22, "KX_SectionOnOFF()"},
    {"", "", 140, 35, 5, 26, 22, "KX_SetSectionPlaneXY()"},
    {"", "", 141, 66, 5, 26, 22, "KX_SetSectionPlaneXZ()"},
    {"", "", 142, 97, 5, 26, 22, "KX_SetSectionPlaneYZ()"},
    {"<<", "<<", -1, 140, 30, 20, 22, "KX_MoveSectionPlaneFL()"},
    {"<", "<", -1, 160, 30, 26, 22, "KX_MoveSectionPlaneL()"},
    {">", ">", -1, 190, 30, 26, 22, "KX_MoveSectionPlaneR()"},
    {">>", ">>", -1, 216, 30, 20, 22, "KX_MoveSectionPlaneFR()"},
    {"Flip", "Umdrehen", 51, 150, 5, 75, 22, "KX_FlipSectionPlane()"},
    {"", "", 28, 266, 30, 26, 22, "KX_SaveView()"},
    {"", "", 27, 297, 30, 26, 22, "KX_LoadView()"},
    {"New Color", "Neue Farbe", 99, 450, 30, 85, 22,
     "KX_SetColor(Math.random(),Math.random(),Math.random())"},
    {"Move", "Bewegen", 70, 610, 30, 75, 22, "KX_ExplodeMove()"},
    {"Reset", "Reset", 163, 690, 30, 75, 22, "KX_ExplodeReset()"},
};

constexpr TPdfSwatch kSwatches[] = {
    {0x606060, 450, 37, "KX_SetColor(0.376,0.376,0.376)"},
    {0x808080, 450, 21, "KX_SetColor(0.5,0.5,0.5)"},
    {0xD0D0D0, 450, 5, "KX_SetColor(0.816,0.816,0.816)"},
    {0x804000, 466, 37, "KX_SetColor(0.5,0.235,0)"},
    {0xFF8000, 466, 21, "KX_SetColor(1,0.5,0)"},
    {0xFFB060, 466, 5, "KX_SetColor(1,0.690,0.376)"},
    {0x800000, 482, 37, "KX_SetColor(0.5,0,0)"},
    {0xFF0000, 482, 21, "KX_SetColor(1,0,0)"},
    {0xFF8080, 482, 5, "KX_SetColor(1,0.5,0.5)"},
    {0x808000, 498, 37, "KX_SetColor(0.5,0.5,0)"},
    {0xFFFF00, 498, 21, "KX_SetColor(1,1,0)"},
    {0xFFFF80, 498, 5, "KX_SetColor(1,1,0.5)"},
    {0x008000, 514, 37, "KX_SetColor(0,0.5,0)"},
    {0x00FF00, 514, 21, "KX_SetColor(0,1,0)"},
    {0x80FF80, 514, 5, "KX_SetColor(0.5,1,0.5)"},
    {0x008080, 530, 37, "KX_SetColor(0,0.5,0.5)"},
    {0x00FFFF, 530, 21, "KX_SetColor(0,1,1)"},
    {0x80FFFF, 530, 5, "KX_SetColor(0.5,1,1)"},
    {0x000080, 546, 37, "KX_SetColor(0,0,0.5)"},
    {0x0000FF, 546, 21, "KX_SetColor(0,0,1)"},
    {0x8080FF, 546, 5, "KX_SetColor(0.5,0.5,1)"},
    {0x800080, 562, 37, "KX_SetColor(0.5,0,0.5)"},
    {0xFF00FF, 562, 21, "KX_SetColor(1,0,1)"},
    {0xFF80FF, 562, 5, "KX_SetColor(1,0.5,1)"},
};

// The eight views in their order: the name's index and the orientation; the last is the
// default view, the only one with a background.
struct TViewRow {
  int Name;
  const TMatrix4* Orientation;
};
constexpr TViewRow kViews[] = {
    {7, &ViewMatrix3D},    {1, &ViewMatrixFront}, {2, &ViewMatrixBack},   {3, &ViewMatrixLeft},
    {4, &ViewMatrixRight}, {5, &ViewMatrixTop},   {6, &ViewMatrixBottom}, {0, &ViewMatrix3D},
};

// The library's document; its error handler notes the first error for the message.
class TPdfDocument {
 public:
  TPdfDocument() : doc_(HPDF_New(&TPdfDocument::OnError, this)) {}
  ~TPdfDocument() {
    if (doc_) HPDF_Free(doc_);
  }
  TPdfDocument(const TPdfDocument&) = delete;
  TPdfDocument& operator=(const TPdfDocument&) = delete;

  HPDF_Doc Get() const { return doc_; }
  // The step that failed, with the library's error numbers when it gave any.
  bool Failed(std::string& detail, const char* step) const {
    detail = step;
    if (error_ != 0) {
      char buf[64];
      std::snprintf(buf, sizeof buf, ": ERROR: %u-%u", static_cast<unsigned>(error_),
                    static_cast<unsigned>(error_detail_));
      detail += buf;
    }
    return false;
  }

 private:
  static void OnError(HPDF_STATUS error, HPDF_STATUS detail, void* self) {
    auto* d = static_cast<TPdfDocument*>(self);
    if (d->error_ == 0) {
      d->error_ = error;
      d->error_detail_ = detail;
    }
  }

  HPDF_Doc doc_;
  HPDF_STATUS error_ = 0, error_detail_ = 0;
};

bool Ok(HPDF_STATUS s) { return s == HPDF_OK; }

HPDF_Rect Rect(float left, float bottom, float right, float top) {
  HPDF_Rect r;
  r.left = left;
  r.bottom = bottom;
  r.right = right;
  r.top = top;
  return r;
}

// The picture of a button or swatch at (x, y) with its link; the link's script is added by the
// caller. Null when the link was not made.
HPDF_Annotation PlaceButton(HPDF_Doc doc, HPDF_Page page, int x, int y, int width, int height,
                            const TRgbImage* picture) {
  const int x1 = x + 1, y1 = y + 1, x2 = width + x1 - 1, y2 = height + y1 - 1;
  if (picture && picture->Width > 0 && picture->Height > 0 &&
      picture->Rgb.size() == static_cast<size_t>(picture->Width) * picture->Height * 3) {
    HPDF_Image image =
        HPDF_LoadRawImageFromMem(doc, picture->Rgb.data(), static_cast<HPDF_UINT>(picture->Width),
                                 static_cast<HPDF_UINT>(picture->Height), HPDF_CS_DEVICE_RGB, 8);
    if (!image || !Ok(HPDF_Page_DrawImage(
                      page, image, static_cast<HPDF_REAL>(x1 + 1), static_cast<HPDF_REAL>(y1 + 1),
                      static_cast<HPDF_REAL>(x2 - x1 - 2), static_cast<HPDF_REAL>(y2 - y1 - 2))))
      return nullptr;
  }
  HPDF_Annotation link = NewLinkAnnot(doc, page,
                                      Rect(static_cast<float>(x1), static_cast<float>(y1),
                                           static_cast<float>(x2), static_cast<float>(y2)));
  if (!link || !Ok(HPDF_LinkAnnot_SetHighlightMode(link, HPDF_ANNOT_INVERT_BOX)) ||
      !Ok(HPDF_LinkAnnot_SetBorderStyle(link, 0, 0, 0)))
    return nullptr;
  return link;
}

TRgbImage SolidPicture(int width, int height, uint32_t colour) {
  TRgbImage p;
  p.Width = width;
  p.Height = height;
  p.Rgb.resize(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < p.Rgb.size(); i += 3) {
    p.Rgb[i] = static_cast<uint8_t>(colour);
    p.Rgb[i + 1] = static_cast<uint8_t>(colour >> 8);
    p.Rgb[i + 2] = static_cast<uint8_t>(colour >> 16);
  }
  return p;
}

bool ShowText(HPDF_Page page, float x, float y, const char* text) {
  return Ok(HPDF_Page_BeginText(page)) && Ok(HPDF_Page_MoveTextPos(page, x, y)) &&
         Ok(HPDF_Page_ShowText(page, text)) && Ok(HPDF_Page_EndText(page));
}

// The local time of `when` with its offset from UTC.
HPDF_Date LocalDate(int64_t when) {
  const auto t = static_cast<time_t>(when);
  struct tm local {};
  localtime_r(&t, &local);
  HPDF_Date d;
  d.year = local.tm_year + 1900;
  d.month = local.tm_mon + 1;
  d.day = local.tm_mday;
  d.hour = local.tm_hour;
  d.minutes = local.tm_min;
  // A leap second is stamped as the second before it.
  d.seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  long offset = local.tm_gmtoff;
  d.ind = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  d.off_hour = static_cast<HPDF_INT>(offset / 3600 % 24);
  d.off_minutes = static_cast<HPDF_INT>(offset / 60 % 60);
  return d;
}

}  // namespace

std::vector<TPdfButton> PdfTextButtons(int language) {
  std::vector<TPdfButton> buttons;
  for (const TButtonRow& r : kButtons)
    buttons.push_back(
        {language == 0 ? r.English : r.German, r.Glyph, r.X, r.Y, r.Width, r.Height, r.Call});
  return buttons;
}

std::span<const TPdfSwatch> PdfColorSwatches() { return kSwatches; }

std::string PdfButtonScript(const char* call) {
  return std::string(
             "var KX_a3d = getAnnots3D(0)[0];\r\nif (KX_a3d.activated){\r\nvar KX_c3d= "
             "KX_a3d.context3D;\r\nKX_c3d.") +
         call + ";\r\n};\r\n";
}

std::string PdfScriptSettings(int language, int control_flags) {
  std::string s =
      control_flags > 0 ? "var kx_customControls = true;" : "var kx_customControls = false;";
  s += "\r\n\r\n";
  if (language == 0) {
    s += "var kx_hideToolName = \"Hide\";\r\n"
         "var kx_isolateToolName = \"Isolate\";\r\n"
         "var kx_showallToolName = \"ShowAll\";\r\n"
         "var kx_fitToolName = \"Fit\"\r\n"
         "var kx_loadviewMenuName = \"Load View\";\r\n"
         "var kx_saveviewMenuName = \"Save View\"";
  } else {
    s += "var kx_hideToolName = \"Ausblenden\"\r\n"
         "var kx_isolateToolName = \"Isolieren\"\r\n"
         "var kx_showallToolName = \"Alle Zeigen\"\r\n"
         "var kx_fitToolName = \"Einpassen\"\r\n"
         "var kx_loadviewMenuName = \"Ansicht laden\";\r\n"
         "var kx_saveviewMenuName = \"Ansicht speichern\"";
  }
  return s;
}

const char* PdfViewName(int index, int language) {
  if (index < 0 || index > 7) return "";
  return language == 0 ? ViewNamesEnglish[static_cast<size_t>(index)]
                       : ViewNamesGerman[static_cast<size_t>(index)];
}

TStatus WritePDFDocument(const TPdf3DOptions& options, const TPdfContent& content,
                         std::vector<uint8_t>& pdf, std::string& detail) {
  pdf.clear();
  detail.clear();
  const TStatus failed = TStatus::Error(TStatusCode::Failed, kCannotCreatePdfOpened);
  TPdfDocument document;
  HPDF_Doc doc = document.Get();
  if (!doc) return TStatus::Error(TStatusCode::OutOfMemory, kCannotCreatePdfOpened);
  const int language = options.Language;
  const TPageTexts& texts = language == 0 ? kEnglish : kGerman;
  const bool bar = options.ControlFlags > 0;

  // The page and its print notice.
  if (!Ok(HPDF_SetCompressionMode(doc, HPDF_COMP_ALL)))
    return document.Failed(detail, "compression"), failed;
  HPDF_Font font = HPDF_GetFont(doc, "Helvetica", nullptr);
  HPDF_Page page = HPDF_AddPage(doc);
  if (!font || !page || !Ok(HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_LANDSCAPE)) ||
      !Ok(HPDF_Page_SetFontAndSize(page, font, 32)))
    return document.Failed(detail, "page"), failed;
  const float page_w = HPDF_Page_GetWidth(page), page_h = HPDF_Page_GetHeight(page);
  constexpr float kNoticeOffsets[3] = {100, 175, 250};
  for (int n = 0; n < 3; ++n) {
    const float x = (page_w - HPDF_Page_TextWidth(page, texts.Notice[n])) / 2;
    if (!ShowText(page, x, page_h - kNoticeOffsets[n], texts.Notice[n]))
      return document.Failed(detail, "notice"), failed;
  }

  // The 3D area: the page above the control bar.
  const int w = static_cast<int>(std::lround(page_w)), h = static_cast<int>(std::lround(page_h));
  const int bar_h = bar ? kPdfControlBarHeight : 0;
  const HPDF_Rect area =
      Rect(0, static_cast<float>(bar_h), static_cast<float>(w), static_cast<float>(h));
  const TRgbImage white = SolidPicture(w, h - bar_h, 0xFFFFFF);
  HPDF_Image appearance_image =
      HPDF_LoadRawImageFromMem(doc, white.Rgb.data(), static_cast<HPDF_UINT>(w),
                               static_cast<HPDF_UINT>(h - bar_h), HPDF_CS_DEVICE_RGB, 8);
  HPDF_Dict appearance =
      appearance_image ? HPDF_Page_MakeFromXObjectFromImage(doc, page, area, appearance_image, 1)
                       : nullptr;
  if (!appearance) return document.Failed(detail, "appearance"), failed;

  HPDF_Dict u3d = LoadDeflatedU3D(doc, content.DeflatedU3D);
  if (!u3d) return document.Failed(detail, "U3D stream"), failed;
  HPDF_Dict script = HPDF_LoadJavaScriptFromMem(doc, page, content.Script.c_str());
  if (!script || !Ok(HPDF_U3D_StartJavaScript(script, u3d)))
    return document.Failed(detail, "start script"), failed;

  HPDF_Annotation annot = HPDF_Page_Create3DAnnot(page, area, u3d);
  if (!annot) return document.Failed(detail, "3D annotation"), failed;
  {
    // The viewer's tool bar shown, the model tree as chosen; the white picture until the
    // annotation is activated, printed too (so the notice shows only when it is not).
    auto* activation = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(annot, "3DA", HPDF_OCLASS_DICT));
    HPDF_Dict ap = HPDF_Dict_New(doc->mmgr);
    if (!activation || !Ok(HPDF_Dict_AddBoolean(activation, "TB", HPDF_TRUE)) ||
        !Ok(HPDF_Dict_AddBoolean(activation, "NP",
                                 options.ShowNavigationPanel ? HPDF_TRUE : HPDF_FALSE)) ||
        !ap || !Ok(HPDF_Dict_Add(ap, "N", appearance)) || !Ok(HPDF_Dict_Add(annot, "AP", ap)) ||
        !Ok(HPDF_Dict_AddNumber(annot, "F", 4)))
      return document.Failed(detail, "3D annotation"), failed;
  }

  // The views.
  HPDF_Array views = HPDF_U3D_ADD_VAArray(page, u3d);
  if (!views) return document.Failed(detail, "views"), failed;
  const TPdfCamera& cam = options.Camera;
  const int projection = options.Orthographic == 0 ? 1 : 2;
  const float lens = options.Orthographic == 0 ? cam.FieldOfView : cam.OrthoScale;
  const uint32_t bg = options.BackgroundColor;
  HPDF_Dict default_view = nullptr;
  float default_c2w[16] = {};
  for (const TViewRow& v : kViews) {
    float c2w[16];
    ViewCameraMatrix(*v.Orientation, cam.Centre, cam.EyeOffset, c2w);
    const bool is_default = v.Name == 0;
    const float r = is_default ? static_cast<float>(bg & 0xFF) / 255 : -1;
    const float g = is_default ? static_cast<float>((bg >> 8) & 0xFF) / 255 : -1;
    const float b = is_default ? static_cast<float>((bg >> 16) & 0xFF) / 255 : -1;
    HPDF_Dict view =
        HPDF_3DAnnot_3DView_New(doc, page, projection, lens, OrbitDistance(c2w, cam.Centre), c2w, r,
                                g, b, PdfViewName(v.Name, language));
    if (!view || !Ok(HPDF_U3D_ADD_VAEntry(views, view)))
      return document.Failed(detail, "views"), failed;
    if (is_default) {
      default_view = view;
      std::copy(c2w, c2w + 16, default_c2w);
    }
  }
  // The stream's default view is the eighth of its list, as the annotation's.
  if (!Ok(HPDF_Dict_AddNumber(u3d, "DV", static_cast<HPDF_INT32>(std::size(kViews) - 1))))
    return document.Failed(detail, "views"), failed;

  // Transparent parts are see-through in the default view, left where they are.
  HPDF_Array nodes = HPDF_View_ADD_NodeDictArray(page, default_view);
  if (!nodes) return document.Failed(detail, "node settings"), failed;
  for (const std::string& name : content.TransparentNodes) {
    HPDF_Dict node = HPDF_View_NodeDict_New(doc, page, name.c_str(), 0.6f, 1, 0, default_c2w);
    if (!node || !Ok(HPDF_View_ADD_NodeDictEntry(nodes, node)))
      return document.Failed(detail, "node settings"), failed;
  }
  if (!Ok(HPDF_3DAnnot_Set3DView(annot, default_view)))
    return document.Failed(detail, "default view"), failed;

  // The control bar.
  if (bar) {
    const std::vector<TPdfButton> buttons = PdfTextButtons(language);
    for (size_t i = 0; i < buttons.size(); ++i) {
      const TPdfButton& b = buttons[i];
      const TRgbImage* picture =
          i < options.ButtonImages.size() ? &options.ButtonImages[i] : nullptr;
      HPDF_Annotation link = PlaceButton(doc, page, b.X, b.Y, b.Width, b.Height, picture);
      if (!link || !Ok(HPDF_LinkAnnot_AddJSAction(link, PdfButtonScript(b.Call).c_str())))
        return document.Failed(detail, "control bar"), failed;
    }
    for (const TPdfSwatch& s : kSwatches) {
      const TRgbImage picture = SolidPicture(kPdfSwatchSize, kPdfSwatchSize, s.Color);
      HPDF_Annotation link =
          PlaceButton(doc, page, s.X, s.Y, kPdfSwatchSize, kPdfSwatchSize, &picture);
      if (!link || !Ok(HPDF_LinkAnnot_AddJSAction(link, PdfButtonScript(s.Call).c_str())))
        return document.Failed(detail, "control bar"), failed;
    }
    if (!Ok(HPDF_Page_SetFontAndSize(page, font, 12)) ||
        !ShowText(page, language == 0 ? 630 : 620, 12, texts.ExplodeLabel) ||
        !Ok(HPDF_Annotation_BlindForPrint(doc, page,
                                          Rect(0, 0, static_cast<float>(w), kPdfControlBarHeight))))
      return document.Failed(detail, "control bar"), failed;
  }

  // The document information.
  HPDF_Date date = LocalDate(options.CreationTime);
  if (!Ok(HPDF_SetInfoAttr(doc, HPDF_INFO_CREATOR, "Vexlora")) ||
      !Ok(SetInfoText(doc, "Title", content.Title)) ||
      (!options.Author.empty() && !Ok(SetInfoText(doc, "Author", options.Author))) ||
      !Ok(HPDF_SetInfoDateAttr(doc, HPDF_INFO_CREATION_DATE, date)))
    return document.Failed(detail, "information"), failed;

  if (!Ok(HPDF_SaveToStream(doc))) return document.Failed(detail, "save"), failed;
  const HPDF_UINT32 size = HPDF_GetStreamSize(doc);
  pdf.resize(size);
  HPDF_UINT32 got = size;
  // The whole stream is read at once; reaching its end is a status of the library's own.
  const HPDF_STATUS read = size > 0 ? HPDF_ReadFromStream(doc, pdf.data(), &got) : HPDF_OK;
  if (size == 0 || (read != HPDF_OK && read != HPDF_STREAM_EOF) || got != size) {
    pdf.clear();
    return document.Failed(detail, "save"), failed;
  }

  // With a password the document is encrypted.
  if (!options.Password.Empty()) {
    std::vector<uint8_t> plain;
    plain.swap(pdf);
    if (!EncryptPdf(plain, options.Password.Text(), options.OwnerPasswordSuffix, pdf, detail)) {
      pdf.clear();
      return failed;
    }
  }
  return TStatus::Success();
}

}  // namespace vx
