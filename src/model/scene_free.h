// Giving scene memory back and keeping the file and shell arrays dense.
//
// Selection rule of the per-list freeing procedures (file_index, shell_index): a file is
// processed when file_index is 0 or equals it; within it a shell is processed when shell_index
// is 0, equals it, or file_index is 0. Every node goes back to its pool; heads, tails and the
// counts of the freed lists become null and 0. Empty lists and indices outside the arrays are
// accepted and do nothing.
//
// Deleting a shell or a file renumbers whatever refers to later shells or files, so numbers stay
// 1..count without holes: custom-view shell states, annotation attachments (those on the deleted
// item are removed), the active file and annotation, and the element tree (rebuilt through the
// services). Pick slots and the hover readout may point into freed nodes and are cleared.
#pragma once

namespace vx {

// The hover hit's kind is reset first; segments, contours and the section cap go.
void FreeShellSectionData(int file_index, int shell_index);
// Strip block, facets, vertices, bad edges, edge lists and section data of the shells.
void FreeShellData(int file_index, int shell_index);
// file_index 0 = every file. Everything of the files' shells (and any raw lists of a read still
// in progress); the Shells array is left with only its unused slot 0 and ShellCount 0.
void FreeFileSetData(int file_index);
// The strip block only (it points into facets, vertices and normals).
void FreeShellStrips(int file_index, int shell_index);

// Removes every facet whose Flags bit 7 is set; shells left empty are deleted. When no shell is
// left and the repair tool is open, the file goes too (and the repair tool closes).
void DeleteMarkedFacets(int file_index);
// Marks the facets whose normal is exactly (0, 0, 0) (bit 7 of Flags set, cleared on the others)
// and deletes them when there are any.
void RemoveDegenerateFacets(int file_index);

// Removes shell s of the file; later shells move down by one. refresh: status bar, element
// tree, materials, zoom and redraw follow at once.
void DeleteShell(int file_index, int s, bool refresh);
// The annotations' side of removing shell s of the file: those attached to it go, those of
// later shells of the file follow them down by one.
void DropShellFromAnnotations(int file_index, int s);
// Removes file file_index; later files move down by one. Deleting the only file (or
// file_index 0) clears the scene. adjust_views: the custom views drop the file's states.
void DeleteFileSet(int file_index, bool adjust_views);

// The whole scene goes: files, materials, annotations, custom views and animations.
void ClearScene();

}  // namespace vx
