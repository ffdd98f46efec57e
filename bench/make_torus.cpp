// Writes a closed bumpy torus as a binary STL file, for the load benchmark.
//   vx_make_torus TRIANGLES OUT.stl [--shuffle]
//   vx_make_torus TRIANGLES OUT.stl --damaged
//   vx_make_torus TRIANGLES OUT.obj --obj [--normals]
// The torus has 2 * nu * nv triangles on an nu x nv grid (nu = 4 nv); every grid point is one
// vertex, so the mesh is closed and consistently oriented. --shuffle writes the facets in a
// random (but fixed) order. --obj writes the same mesh in file order as OBJ text: one "v" line per
// grid point (nine significant digits, so every coordinate reads back as the same float) and one
// "f" line per triangle. --normals adds the surface's normal at every grid point ("vn" lines, in
// the order of the "v" lines, "f a//a b//b c//c"), so that every facet carries corner normals and
// no two corners of a facet share one.
// --damaged writes the torus as the repair benchmark wants it: the ring at u = 0 is a seam (the
// facets of the last column use copies of its points moved by 0.004 along y), eight holes of
// 3 x 5 grid squares (30 facets each) are left out, and every 100th facet written is reversed.
// It then also prints the open edges (2 nv along the seam, 16 per hole) and the reversed count.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s TRIANGLES OUT.stl [--shuffle]\n"
                 "       %s TRIANGLES OUT.obj --obj [--normals]\n",
                 argv[0], argv[0]);
    return 2;
  }
  const long long wanted = std::atoll(argv[1]);
  bool shuffle = false, obj = false, normals = false, damaged = false;
  for (int a = 3; a < argc; ++a) {
    shuffle = shuffle || std::strcmp(argv[a], "--shuffle") == 0;
    damaged = damaged || std::strcmp(argv[a], "--damaged") == 0;
    obj = obj || std::strcmp(argv[a], "--obj") == 0;
    normals = normals || std::strcmp(argv[a], "--normals") == 0;
  }
  if (damaged && (obj || shuffle)) {
    std::fprintf(stderr, "%s: --damaged writes STL in file order only\n", argv[0]);
    return 2;
  }
  if (normals && !obj) {
    std::fprintf(stderr, "%s: --normals needs --obj\n", argv[0]);
    return 2;
  }
  const int nv = std::max(3, static_cast<int>(std::lround(std::sqrt(wanted / 8.0))));
  const int nu = 4 * nv;
  const double pi = 3.14159265358979323846;
  auto surface = [](double u, double v, double* out) {
    const double r = 10 + 0.4 * std::sin(7 * u) * std::sin(5 * v);
    const double big = 40 + r * std::cos(v);
    out[0] = big * std::cos(u);
    out[1] = big * std::sin(u);
    out[2] = r * std::sin(v);
  };
  auto point = [&](int i, int j, float* out) {
    double p[3];
    surface(2 * pi * (i % nu) / nu, 2 * pi * (j % nv) / nv, p);
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(p[k]);
  };
  // The outward normal of the surface: the cross product of its derivatives along u and v
  // (central differences), made unit.
  auto normal = [&](int i, int j, double* out) {
    const double u = 2 * pi * (i % nu) / nu, v = 2 * pi * (j % nv) / nv, h = 1e-6;
    double a[3], b[3], c[3], d[3];
    surface(u + h, v, a);
    surface(u - h, v, b);
    surface(u, v + h, c);
    surface(u, v - h, d);
    const double du[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    const double dv[3] = {c[0] - d[0], c[1] - d[1], c[2] - d[2]};
    out[0] = du[1] * dv[2] - du[2] * dv[1];
    out[1] = du[2] * dv[0] - du[0] * dv[2];
    out[2] = du[0] * dv[1] - du[1] * dv[0];
    const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    for (int k = 0; k < 3; ++k) out[k] /= length;
  };
  std::vector<float> grid(static_cast<size_t>(nu) * nv * 3);
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) point(i, j, &grid[(static_cast<size_t>(i) * nv + j) * 3]);
  const uint32_t count = 2u * nu * nv;
  if (obj) {
    std::FILE* f = std::fopen(argv[2], "w");
    if (!f) {
      std::perror(argv[2]);
      return 1;
    }
    std::fprintf(f, "# vexlora bumpy torus\n");
    for (size_t k = 0; k < grid.size(); k += 3)
      std::fprintf(f, "v %.9g %.9g %.9g\n", grid[k], grid[k + 1], grid[k + 2]);
    if (normals) {
      for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
          double n[3];
          normal(i, j, n);
          std::fprintf(f, "vn %.9g %.9g %.9g\n", n[0], n[1], n[2]);
        }
      }
    }
    auto number = [&](int i, int j) { return (i % nu) * nv + j % nv + 1; };
    auto face = [&](int a, int b, int c) {
      if (normals)
        std::fprintf(f, "f %d//%d %d//%d %d//%d\n", a, a, b, b, c, c);
      else
        std::fprintf(f, "f %d %d %d\n", a, b, c);
    };
    for (int i = 0; i < nu; ++i) {
      for (int j = 0; j < nv; ++j) {
        face(number(i, j), number(i + 1, j), number(i + 1, j + 1));
        face(number(i, j), number(i + 1, j + 1), number(i, j + 1));
      }
    }
    if (std::fclose(f) != 0) {
      std::perror(argv[2]);
      return 1;
    }
    std::printf("%s: %u triangles\n", argv[2], count);
    return 0;
  }
  // The holes of --damaged: grid squares (i, j) left out.
  constexpr int kHoles = 8, kHoleU = 3, kHoleV = 5;
  auto in_hole = [&](int i, int j) {
    if (!damaged) return false;
    for (int h = 0; h < kHoles; ++h) {
      const int i0 = (h + 1) * nu / (kHoles + 1), j0 = (h % 2) * nv / 2 + 1;
      if (i >= i0 && i < i0 + kHoleU && j >= j0 && j < j0 + kHoleV) return true;
    }
    return false;
  };
  if (damaged && (nu < (kHoles + 1) * (kHoleU + 1) || nv < 2 * (kHoleV + 2))) {
    std::fprintf(stderr, "%s: too few triangles for the holes of --damaged\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> records(static_cast<size_t>(count) * 50, 0);
  size_t at = 0;
  uint32_t written = 0, reversed = 0;
  // Point (i, j) of the grid; with --damaged the seam's copy when the facet's column is the last.
  auto put = [&](int column, int i, int j) {
    float p[3];
    std::memcpy(p, &grid[(static_cast<size_t>(i % nu) * nv + j % nv) * 3], 12);
    if (damaged && column == nu - 1 && i % nu == 0) p[1] += 0.004f;
    std::memcpy(&records[at], p, 12);
    at += 12;
  };
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      if (in_hole(i, j)) continue;
      for (int t = 0; t < 2; ++t) {
        at += 12;  // normal left zero: readers recompute it
        const int corners[2][3][2] = {{{i, j}, {i + 1, j}, {i + 1, j + 1}},
                                      {{i, j}, {i + 1, j + 1}, {i, j + 1}}};
        const bool turn = damaged && written % 100 == 0;
        const int order[2][3] = {{0, 1, 2}, {0, 2, 1}};
        for (int c : order[turn ? 1 : 0]) put(i, corners[t][c][0], corners[t][c][1]);
        if (turn) ++reversed;
        ++written;
        at += 2;
      }
    }
  }
  records.resize(at);
  if (shuffle) {
    std::mt19937_64 rng(20261221);
    for (uint32_t k = count - 1; k > 0; --k) {
      const uint32_t r = static_cast<uint32_t>(rng() % (k + 1));
      std::swap_ranges(&records[k * 50ull], &records[k * 50ull] + 50, &records[r * 50ull]);
    }
  }
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f) {
    std::perror(argv[2]);
    return 1;
  }
  char header[80] = "vexlora bumpy torus";
  std::fwrite(header, 1, 80, f);
  std::fwrite(&written, 4, 1, f);
  std::fwrite(records.data(), 1, records.size(), f);
  if (std::fclose(f) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  if (damaged) {
    std::printf("%s: %u triangles open_edges=%d hole_edges=%d reversed=%u\n", argv[2], written,
                2 * nv + kHoles * 2 * (kHoleU + kHoleV), kHoles * 2 * (kHoleU + kHoleV), reversed);
  } else {
    std::printf("%s: %u triangles\n", argv[2], written);
  }
  return 0;
}
