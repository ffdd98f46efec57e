#include "model/services.h"

#include <cassert>
#include <cstdio>

namespace vx {

const char* ServiceOwnerName(TServiceOwner owner) {
  switch (owner) {
    case TServiceOwner::Display:
      return "display";
    case TServiceOwner::Window:
      return "window";
    case TServiceOwner::ElementList:
      return "element list";
    case TServiceOwner::CustomViews:
      return "custom views";
    case TServiceOwner::Animations:
      return "animations";
    case TServiceOwner::Tools:
      return "tools";
    case TServiceOwner::LaterTools:
      return "later tools";
    case TServiceOwner::Drawing2D:
      return "2D drawings";
  }
  return "?";
}

void TServiceSlot::ReportUnbound() const {
#ifndef NDEBUG
  if (Needed()) {
    std::fprintf(stderr, "The service %s (bound by the %s) is called unbound.\n", name_,
                 ServiceOwnerName(owner_));
    assert(!"a needed service is called unbound");
  }
#endif
}

TSceneServices& Services() {
  static TSceneServices services;
  return services;
}

std::vector<std::string> UnboundNeededServices() {
  std::vector<std::string> names;
  for (const TServiceSlot* slot : Services().Slots.Slots())
    if (slot->Needed() && !slot->Bound()) names.emplace_back(slot->Name());
  return names;
}

}  // namespace vx
