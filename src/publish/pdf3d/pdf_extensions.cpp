#include "publish/pdf3d/pdf_extensions.h"

#include <hpdf_annotation.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vx::pdf3d {

namespace {

bool Ok(HPDF_STATUS s) { return s == HPDF_OK; }

HPDF_STATUS Fail() { return HPDF_INVALID_OBJECT; }

// A name added to an array, a number, a boolean: each checked by the caller.
HPDF_STATUS AddBool(HPDF_Dict d, const char* key, bool v) {
  return HPDF_Dict_AddBoolean(d, key, v ? HPDF_TRUE : HPDF_FALSE);
}

HPDF_Array RealArray(HPDF_MMgr mmgr, std::initializer_list<float> values) {
  HPDF_Array a = HPDF_Array_New(mmgr);
  if (!a) return nullptr;
  for (float v : values)
    if (!Ok(HPDF_Array_AddReal(a, v))) return nullptr;
  return a;
}

// The array (made on first use) under `key` of a dictionary.
HPDF_Array ArrayOf(HPDF_Dict dict, const char* key) {
  if (!dict) return nullptr;
  auto* a = static_cast<HPDF_Array>(HPDF_Dict_GetItem(dict, key, HPDF_OCLASS_ARRAY));
  if (a) return a;
  a = HPDF_Array_New(dict->mmgr);
  if (!a || !Ok(HPDF_Dict_Add(dict, key, a))) return nullptr;
  return a;
}

// The page's annotation list with the annotation added, and the annotation's page.
HPDF_STATUS AddToPage(HPDF_Page page, HPDF_Annotation annot) {
  HPDF_Array annots = ArrayOf(page, "Annots");
  if (!annots) return Fail();
  HPDF_STATUS s = HPDF_Array_Add(annots, annot);
  if (Ok(s)) s = HPDF_Dict_Add(annot, "P", page);
  return s;
}

// Written into the U3D stream's dictionary: its data is already packed.
HPDF_STATUS WriteFlateFilter(HPDF_Dict /*dict*/, HPDF_Stream stream) {
  return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

// A Form XObject of size w x h whose content is `content`, compressed.
HPDF_Dict FormXObject(HPDF_Doc doc, float w, float h, const std::string& content) {
  HPDF_Dict form = HPDF_DictStream_New(doc->mmgr, doc->xref);
  if (!form) return nullptr;
  form->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
  HPDF_Array bbox = RealArray(doc->mmgr, {0, 0, w, h});
  if (!bbox || !Ok(HPDF_Dict_AddName(form, "Type", "XObject")) ||
      !Ok(HPDF_Dict_AddName(form, "Subtype", "Form")) || !Ok(HPDF_Dict_Add(form, "BBox", bbox)) ||
      !Ok(HPDF_Stream_Write(form->stream, reinterpret_cast<const HPDF_BYTE*>(content.data()),
                            static_cast<HPDF_UINT>(content.size()))))
    return nullptr;
  return form;
}

std::string Real(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
  return buf;
}

// The code points of UTF-8 text; a byte that starts no valid sequence gives U+FFFD.
std::vector<uint32_t> CodePoints(std::string_view s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    uint32_t cp = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
    bool good = n >= 0;
    for (int k = 1; good && k <= n; ++k) {
      if (i + static_cast<size_t>(k) >= s.size()) {
        good = false;
        break;
      }
      const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((c >> 6) != 2) good = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (good && n > 0 && (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
      good = false;
    if (!good) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(n) + 1;
  }
  return out;
}

}  // namespace

HPDF_Dict HPDF_Page_MakeFromXObjectFromImage(HPDF_Doc doc, HPDF_Page page, HPDF_Rect rect,
                                             HPDF_Image image, int zoom) {
  if (!doc || !page || !image) return nullptr;
  const float w = rect.right - rect.left, h = rect.top - rect.bottom;
  const float z = zoom > 0 ? static_cast<float>(zoom) : 1.0f;
  const std::string content = "q " + Real(w * z) + " 0 0 " + Real(h * z) + " 0 0 cm /Im1 Do Q\012";
  HPDF_Dict form = FormXObject(doc, w < 0 ? -w : w, h < 0 ? -h : h, content);
  if (!form) return nullptr;
  HPDF_Dict resources = HPDF_Dict_New(doc->mmgr);
  if (!resources || !Ok(HPDF_Dict_Add(form, "Resources", resources))) return nullptr;
  HPDF_Dict xobjects = HPDF_Dict_New(doc->mmgr);
  if (!xobjects || !Ok(HPDF_Dict_Add(resources, "XObject", xobjects)) ||
      !Ok(HPDF_Dict_Add(xobjects, "Im1", image)))
    return nullptr;
  return form;
}

HPDF_Dict HPDF_LoadJavaScriptFromMem(HPDF_Doc doc, HPDF_Page /*page*/, const char* text) {
  if (!doc || !text) return nullptr;
  HPDF_Dict js = HPDF_DictStream_New(doc->mmgr, doc->xref);
  if (!js) return nullptr;
  js->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
  if (!Ok(HPDF_Stream_Write(js->stream, reinterpret_cast<const HPDF_BYTE*>(text),
                            static_cast<HPDF_UINT>(std::strlen(text)))))
    return nullptr;
  return js;
}

HPDF_STATUS HPDF_U3D_StartJavaScript(HPDF_Dict javascript, HPDF_Dict u3d) {
  if (!javascript || !u3d) return Fail();
  return HPDF_Dict_Add(u3d, "OnInstantiate", javascript);
}

HPDF_Array HPDF_U3D_ADD_VAArray(HPDF_Page /*page*/, HPDF_Dict u3d) { return ArrayOf(u3d, "VA"); }

HPDF_Dict HPDF_3DAnnot_3DView_New(HPDF_Doc doc, HPDF_Page /*page*/, int projection,
                                  float fov_or_scale, float orbit, const float camera_to_world[16],
                                  float red, float green, float blue, const char* name) {
  if (!doc || !camera_to_world || !name) return nullptr;
  HPDF_MMgr m = doc->mmgr;
  HPDF_Dict view = HPDF_Dict_New(m);
  if (!view || !Ok(HPDF_Xref_Add(doc->xref, view))) return nullptr;
  void* xn = PdfText(m, name);
  void* in = PdfText(m, name);
  if (!xn || !in || !Ok(HPDF_Dict_AddName(view, "Type", "3DView")) ||
      !Ok(HPDF_Dict_Add(view, "XN", xn)) || !Ok(HPDF_Dict_Add(view, "IN", in)) ||
      !Ok(HPDF_Dict_AddName(view, "MS", "M")))
    return nullptr;
  // The camera: the rotation's rows and the translation, as the standard's 12 numbers.
  const float* c = camera_to_world;
  HPDF_Array c2w =
      RealArray(m, {c[0], c[1], c[2], c[4], c[5], c[6], c[8], c[9], c[10], c[12], c[13], c[14]});
  if (!c2w || !Ok(HPDF_Dict_Add(view, "C2W", c2w)) || !Ok(HPDF_Dict_AddReal(view, "CO", orbit)))
    return nullptr;
  HPDF_Dict p = HPDF_Dict_New(m);
  if (!p || !Ok(HPDF_Dict_Add(view, "P", p))) return nullptr;
  if (projection == 2) {
    if (!Ok(HPDF_Dict_AddName(p, "Subtype", "O")) || !Ok(HPDF_Dict_AddReal(p, "OS", fov_or_scale)))
      return nullptr;
  } else if (!Ok(HPDF_Dict_AddName(p, "Subtype", "P")) ||
             !Ok(HPDF_Dict_AddReal(p, "FOV", fov_or_scale)) ||
             !Ok(HPDF_Dict_AddName(p, "PS", "Min"))) {
    return nullptr;
  }
  if (red >= 0) {
    HPDF_Dict bg = HPDF_Dict_New(m);
    HPDF_Array colour = RealArray(m, {red, green, blue});
    if (!bg || !colour || !Ok(HPDF_Dict_Add(view, "BG", bg)) ||
        !Ok(HPDF_Dict_AddName(bg, "Type", "3DBG")) || !Ok(HPDF_Dict_AddName(bg, "Subtype", "SC")) ||
        !Ok(HPDF_Dict_Add(bg, "C", colour)))
      return nullptr;
  }
  return view;
}

HPDF_STATUS HPDF_U3D_ADD_VAEntry(HPDF_Array views, HPDF_Dict view) {
  if (!views || !view) return Fail();
  return HPDF_Array_Add(views, view);
}

HPDF_Array HPDF_View_ADD_NodeDictArray(HPDF_Page /*page*/, HPDF_Dict view) {
  return ArrayOf(view, "NA");
}

HPDF_Dict HPDF_View_NodeDict_New(HPDF_Doc doc, HPDF_Page /*page*/, const char* name, float opacity,
                                 int visible, int with_matrix, const float matrix[16]) {
  if (!doc || !name) return nullptr;
  HPDF_Dict node = HPDF_Dict_New(doc->mmgr);
  void* n = PdfText(doc->mmgr, name);
  if (!node || !n || !Ok(HPDF_Dict_AddName(node, "Type", "3DNode")) ||
      !Ok(HPDF_Dict_Add(node, "N", n)) || !Ok(HPDF_Dict_AddReal(node, "O", opacity)) ||
      !Ok(AddBool(node, "V", visible != 0)))
    return nullptr;
  if (with_matrix && matrix) {
    const float* c = matrix;
    HPDF_Array mm = RealArray(
        doc->mmgr, {c[0], c[1], c[2], c[4], c[5], c[6], c[8], c[9], c[10], c[12], c[13], c[14]});
    if (!mm || !Ok(HPDF_Dict_Add(node, "M", mm))) return nullptr;
  }
  return node;
}

HPDF_STATUS HPDF_View_ADD_NodeDictEntry(HPDF_Array nodes, HPDF_Dict node) {
  if (!nodes || !node) return Fail();
  return HPDF_Array_Add(nodes, node);
}

HPDF_STATUS HPDF_3DAnnot_Set3DView(HPDF_Annotation annot, HPDF_Dict view) {
  if (!annot || !view) return Fail();
  return HPDF_Dict_Add(annot, "3DV", view);
}

HPDF_STATUS HPDF_LinkAnnot_AddJSAction(HPDF_Annotation link, const char* script) {
  if (!link || !script) return Fail();
  HPDF_Dict action = HPDF_Dict_New(link->mmgr);
  if (!action) return Fail();
  HPDF_STATUS s = HPDF_Dict_Add(link, "A", action);
  if (Ok(s)) s = HPDF_Dict_AddName(action, "S", "JavaScript");
  if (!Ok(s)) return s;
  void* js = PdfText(link->mmgr, script);
  return js ? HPDF_Dict_Add(action, "JS", js) : Fail();
}

HPDF_STATUS HPDF_Annotation_BlindForPrint(HPDF_Doc doc, HPDF_Page page, HPDF_Rect rect) {
  if (!doc || !page) return Fail();
  HPDF_Annotation blind = HPDF_Annotation_New(doc->mmgr, doc->xref, HPDF_ANNOT_SQUARE, rect);
  if (!blind || !Ok(AddToPage(page, blind))) return Fail();
  const float w = rect.right - rect.left, h = rect.top - rect.bottom;
  HPDF_Dict white = FormXObject(doc, w, h, "1 g 0 0 " + Real(w) + " " + Real(h) + " re f\012");
  HPDF_Dict ap = HPDF_Dict_New(doc->mmgr);
  HPDF_Array colour = RealArray(doc->mmgr, {1, 1, 1});
  HPDF_Array inside = RealArray(doc->mmgr, {1, 1, 1});
  HPDF_Array border = RealArray(doc->mmgr, {0, 0, 0});
  if (!white || !ap || !colour || !inside || !border || !Ok(HPDF_Dict_Add(ap, "N", white)) ||
      !Ok(HPDF_Dict_Add(blind, "AP", ap)) || !Ok(HPDF_Dict_Add(blind, "C", colour)) ||
      !Ok(HPDF_Dict_Add(blind, "IC", inside)) || !Ok(HPDF_Dict_Add(blind, "Border", border)))
    return Fail();
  // Print (4) and NoView (32): on paper only.
  return HPDF_Dict_AddNumber(blind, "F", 36);
}

HPDF_Annotation NewLinkAnnot(HPDF_Doc doc, HPDF_Page page, HPDF_Rect rect) {
  if (!doc || !page) return nullptr;
  HPDF_Annotation link = HPDF_Annotation_New(doc->mmgr, doc->xref, HPDF_ANNOT_LINK, rect);
  if (!link || !Ok(AddToPage(page, link))) return nullptr;
  return link;
}

HPDF_Dict LoadDeflatedU3D(HPDF_Doc doc, std::span<const uint8_t> deflated) {
  if (!doc || deflated.empty()) return nullptr;
  HPDF_Dict u3d = HPDF_DictStream_New(doc->mmgr, doc->xref);
  if (!u3d || !Ok(HPDF_Dict_AddName(u3d, "Type", "3D")) ||
      !Ok(HPDF_Dict_AddName(u3d, "Subtype", "U3D")))
    return nullptr;
  // The library would pack the data again; it is written as it is and marked packed instead.
  u3d->filter = HPDF_STREAM_FILTER_NONE;
  u3d->write_fn = WriteFlateFilter;
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; at < deflated.size(); at += kPiece) {
    const size_t n = std::min(kPiece, deflated.size() - at);
    if (!Ok(HPDF_Stream_Write(u3d->stream, deflated.data() + at, static_cast<HPDF_UINT>(n))))
      return nullptr;
  }
  // 3D annotations and their views are of PDF 1.6 and 1.7.
  if (doc->pdf_version < HPDF_VER_17) doc->pdf_version = HPDF_VER_17;
  return u3d;
}

void* PdfText(HPDF_MMgr mmgr, std::string_view utf8) {
  bool plain = true;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x7F ||
        (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != '\t'))
      plain = false;
  if (plain) return HPDF_String_New(mmgr, std::string(utf8).c_str(), nullptr);
  std::vector<HPDF_BYTE> bytes = {0xFE, 0xFF};
  auto unit = [&bytes](uint32_t u) {
    bytes.push_back(static_cast<HPDF_BYTE>(u >> 8));
    bytes.push_back(static_cast<HPDF_BYTE>(u));
  };
  for (uint32_t cp : CodePoints(utf8)) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 | (cp >> 10));
      unit(0xDC00 | (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return HPDF_Binary_New(mmgr, bytes.data(), static_cast<HPDF_UINT>(bytes.size()));
}

HPDF_STATUS SetInfoText(HPDF_Doc doc, const char* key, std::string_view utf8) {
  if (!doc || !doc->info) return Fail();
  void* text = PdfText(doc->mmgr, utf8);
  return text ? HPDF_Dict_Add(doc->info, key, text) : Fail();
}

}  // namespace vx::pdf3d
