// The parts of a 3D-PDF that the PDF library has no call for, made with its object interface
// (dictionaries, arrays, streams and the cross-reference table) in the forms the PDF standard
// gives for 3D annotations: the annotation's appearance, the U3D stream with its start script
// and its views, the views' camera, projection, background and node settings, the default
// view, the links' JavaScript actions and the area that only paper shows.
//
// Every call checks what the library gives back and returns null (or a status other than
// HPDF_OK) when something failed; nothing here raises the document's error handler.
#pragma once

#include <hpdf.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace vx::pdf3d {

// A Form XObject of the rectangle's size that shows the image, scaled by `zoom` about the lower
// left corner (1: the image fills the rectangle); for the 3D annotation's appearance.
HPDF_Dict HPDF_Page_MakeFromXObjectFromImage(HPDF_Doc doc, HPDF_Page page, HPDF_Rect rect,
                                             HPDF_Image image, int zoom);
// A JavaScript stream of the zero-terminated text, compressed.
HPDF_Dict HPDF_LoadJavaScriptFromMem(HPDF_Doc doc, HPDF_Page page, const char* text);
// The script runs when the 3D stream's scene is instantiated.
HPDF_STATUS HPDF_U3D_StartJavaScript(HPDF_Dict javascript, HPDF_Dict u3d);
// The 3D stream's array of views (made empty when it has none).
HPDF_Array HPDF_U3D_ADD_VAArray(HPDF_Page page, HPDF_Dict u3d);
// A view: projection 1 perspective with a field of view of fov_or_scale degrees, 2
// orthographic with the scale fov_or_scale; the camera at camera_to_world (row vectors,
// translation in elements 12..14) orbiting at `orbit` from its centre; a background of red,
// green and blue from 0 to 1, none when red is below 0; `name` (UTF-8) as its external and
// internal name. The view is an indirect object, so the annotation can name it as its default.
HPDF_Dict HPDF_3DAnnot_3DView_New(HPDF_Doc doc, HPDF_Page page, int projection, float fov_or_scale,
                                  float orbit, const float camera_to_world[16], float red,
                                  float green, float blue, const char* name);
HPDF_STATUS HPDF_U3D_ADD_VAEntry(HPDF_Array views, HPDF_Dict view);
// The view's array of node settings (made empty when it has none).
HPDF_Array HPDF_View_ADD_NodeDictArray(HPDF_Page page, HPDF_Dict view);
// The settings of the node `name` (UTF-8) in a view: its opacity and whether it is visible;
// with_matrix 0 leaves the node where the scene puts it (the matrix is not written), 1 writes
// `matrix` as its placement.
HPDF_Dict HPDF_View_NodeDict_New(HPDF_Doc doc, HPDF_Page page, const char* name, float opacity,
                                 int visible, int with_matrix, const float matrix[16]);
HPDF_STATUS HPDF_View_ADD_NodeDictEntry(HPDF_Array nodes, HPDF_Dict node);
// The view the annotation opens with.
HPDF_STATUS HPDF_3DAnnot_Set3DView(HPDF_Annotation annot, HPDF_Dict view);
// The zero-terminated script runs when the link is clicked.
HPDF_STATUS HPDF_LinkAnnot_AddJSAction(HPDF_Annotation link, const char* script);
// An annotation over the rectangle that is printed but never shown on screen: a white
// rectangle that hides the page's buttons on paper.
HPDF_STATUS HPDF_Annotation_BlindForPrint(HPDF_Doc doc, HPDF_Page page, HPDF_Rect rect);

// A link annotation of the page without a destination (its action is added after).
HPDF_Annotation NewLinkAnnot(HPDF_Doc doc, HPDF_Page page, HPDF_Rect rect);
// The U3D stream of the document from its bytes already packed in the zlib format: its data
// is written as it is, marked FlateDecode.
HPDF_Dict LoadDeflatedU3D(HPDF_Doc doc, std::span<const uint8_t> deflated);
// A PDF text string of the UTF-8 text: plain when it is printable ASCII, else UTF-16 with its
// byte order mark (a byte that is not UTF-8 becomes U+FFFD). Null on failure.
void* PdfText(HPDF_MMgr mmgr, std::string_view utf8);
// The document information's entry (Title, Author, ...) as PdfText.
HPDF_STATUS SetInfoText(HPDF_Doc doc, const char* key, std::string_view utf8);

}  // namespace vx::pdf3d
