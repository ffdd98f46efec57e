#include "model/services.h"

namespace vx {

TSceneServices& Services() {
  static TSceneServices services;
  return services;
}

}  // namespace vx
