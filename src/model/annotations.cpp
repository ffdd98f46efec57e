#include "model/annotations.h"

#include "model/globals.h"
#include "model/services.h"

#include <algorithm>

namespace vx {

void FreeAnnotation(int index) {
  if (index < 0 || index >= static_cast<int>(g.Scene.Annotations.size())) return;
  std::unique_ptr<TAnnotation>& entry = g.Scene.Annotations[index];
  if (!entry) return;
  // The texture lives in the display's memory; only the display can give it back.
  if (entry->Kind == kAnnotationPicture && entry->Texture)
    CallService(Services().FreeTextureList, entry->Texture);
  entry.reset();
}

void FreePictureTextures() {
  for (std::unique_ptr<TAnnotation>& entry : g.Scene.Annotations) {
    if (!entry || entry->Kind != kAnnotationPicture || !entry->Texture) continue;
    CallService(Services().FreeTextureList, entry->Texture);
    entry->Texture = nullptr;
  }
}

void RemoveAnnotation(int index) {
  if (index < 0 || index >= static_cast<int>(g.Scene.Annotations.size())) return;
  FreeAnnotation(index);
  g.Scene.Annotations.erase(g.Scene.Annotations.begin() + index);
  if (g.Scene.ActiveAnnotationIndex == index)
    g.Scene.ActiveAnnotationIndex = -1;
  else if (g.Scene.ActiveAnnotationIndex > index)
    --g.Scene.ActiveAnnotationIndex;
}

void RemoveAnnotationsFrom(int first) {
  for (int i = static_cast<int>(g.Scene.Annotations.size()) - 1; i >= std::max(first, 0); --i)
    RemoveAnnotation(i);
}

}  // namespace vx
