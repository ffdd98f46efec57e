#include "model/parallel.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace vx {

int ParallelWorkers() {
#ifdef _OPENMP
  return omp_get_max_threads();
#else
  return 1;
#endif
}

}  // namespace vx
