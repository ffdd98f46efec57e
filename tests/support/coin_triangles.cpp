// Reads a VRML or Inventor file with Coin and prints "triangles=N", the number of triangles its
// shapes give; every warning or error Coin reports is printed before it as "coin: TEXT". Exit
// status 1 when the file cannot be read. The export tests compare the writer's files with it.
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/errors/SoDebugError.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShape.h>

#include <cstdio>

namespace {

void Report(const SoError* error, void*) {
  std::printf("coin: %s\n", error->getDebugString().getString());
}

void CountTriangle(void* count, SoCallbackAction*, const SoPrimitiveVertex*,
                   const SoPrimitiveVertex*, const SoPrimitiveVertex*) {
  ++*static_cast<long*>(count);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  SoDB::init();
  SoDebugError::setHandlerCallback(Report, nullptr);
  SoReadError::setHandlerCallback(Report, nullptr);
  SoInput in;
  if (!in.openFile(argv[1])) return 1;
  SoSeparator* root = SoDB::readAll(&in);
  if (!root) return 1;
  root->ref();
  long triangles = 0;
  SoCallbackAction action;
  action.addTriangleCallback(SoShape::getClassTypeId(), CountTriangle, &triangles);
  action.apply(root);
  root->unref();
  std::printf("triangles=%ld\n", triangles);
  return 0;
}
