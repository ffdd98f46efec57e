// Writes the sample model of `make run`: a spur gear with 18 teeth and a bore, as a closed,
// consistently oriented binary STL mesh (1152 triangles, millimetres).
//   vx_make_sample OUT.stl
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct P {
  float X, Y, Z;
};

void PutFloat(std::vector<uint8_t>& out, float v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  out.insert(out.end(), b, b + 4);
}

void Triangle(std::vector<uint8_t>& out, const P& a, const P& b, const P& c) {
  const float ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
  const float vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
  float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (len > 0) nx /= len, ny /= len, nz /= len;
  for (float v : {nx, ny, nz}) PutFloat(out, v);
  for (const P* p : {&a, &b, &c})
    for (float v : {p->X, p->Y, p->Z}) PutFloat(out, v);
  out.push_back(0);
  out.push_back(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.stl\n", argv[0]);
    return 2;
  }
  const int teeth = 18, per_tooth = 8, n = teeth * per_tooth;
  const float profile[per_tooth] = {25, 25, 27.5f, 30, 30, 27.5f, 25, 25};
  const float bore = 8, height = 10;
  const double pi = 3.14159265358979323846;
  std::vector<P> outer_lo(n), outer_hi(n), inner_lo(n), inner_hi(n);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * pi * i / n;
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    const float r = profile[i % per_tooth];
    outer_lo[i] = {r * c, r * s, 0};
    outer_hi[i] = {r * c, r * s, height};
    inner_lo[i] = {bore * c, bore * s, 0};
    inner_hi[i] = {bore * c, bore * s, height};
  }
  std::vector<uint8_t> out(80, 0);
  const char header[] = "Vexlora sample: spur gear, 18 teeth";
  std::memcpy(out.data(), header, sizeof header - 1);
  const uint32_t count = 8u * n;
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(count >> (8 * k)));
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    Triangle(out, outer_hi[i], outer_hi[j], inner_hi[j]);  // top, normal +z
    Triangle(out, outer_hi[i], inner_hi[j], inner_hi[i]);
    Triangle(out, outer_lo[i], inner_lo[j], outer_lo[j]);  // bottom, normal -z
    Triangle(out, outer_lo[i], inner_lo[i], inner_lo[j]);
    Triangle(out, outer_lo[i], outer_lo[j], outer_hi[j]);  // teeth, outwards
    Triangle(out, outer_lo[i], outer_hi[j], outer_hi[i]);
    Triangle(out, inner_lo[i], inner_hi[j], inner_lo[j]);  // bore, towards the axis
    Triangle(out, inner_lo[i], inner_hi[i], inner_hi[j]);
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
