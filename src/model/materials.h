// The material table and the import colour table of a read.
//
// Facets carry a material number into Materials (from 1). A reader collects the distinct colours
// of its file in ImportColors (colour number n is element n - 1) through GetImportColorIndex, and
// merges them into Materials at the end (MergeImportColors): import colour k becomes material
// MaterialCount + k. CompactMaterials drops materials no facet uses and renumbers every reference.
#pragma once

namespace vx {

// Bucket of the original colour hash (1..9972); non-finite input gives 1.
int ColorHash(float red, float green, float blue);

void InitColorHash();
void FreeColorHash();

// Appends (red, green, blue, alpha 1) to ImportColors and records it; returns its number.
int AddImportMaterial(float red, float green, float blue);
// The number (from 1) of the colour in ImportColors, appended when new. A colour with a
// negative component is taken as (0.7, 0.825, 0.825). Components compare exactly; alpha is not
// compared.
int GetImportColorIndex(float red, float green, float blue);
// Copies the import colours behind the materials and empties the import table.
void MergeImportColors();

// Entry `index` (from 1) of ImportColors holds exactly red, green, blue.
bool ImportColorEquals(int index, float red, float green, float blue);
// a == b, or materials a and b have exactly equal red, green and blue.
bool SameMaterialColor(int a, int b);

// Appends a material (alpha 1) and returns its number.
int AddMaterial(float red, float green, float blue, float alpha = 1.0f);

void CompactMaterials();

}  // namespace vx
