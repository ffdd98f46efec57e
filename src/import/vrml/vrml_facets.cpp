#include "import/vrml/vrml_facets.h"

#include "import/common/read_report.h"
#include "import/vrml/vrml_numbers.h"
#include "model/hooks.h"
#include "model/tessellate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

namespace vx {

namespace {

// Polygons beyond this many corners are not triangulated (counted as skipped).
constexpr size_t kMaxPolygonCorners = 1 << 20;

const std::string& TypeNameOf(const TNode& n, std::string& buf) {
  if (n.Header.find("DEF ") == std::string::npos) return n.Header;
  const size_t sp = n.Header.rfind(' ');
  buf = sp == std::string::npos ? n.Header : n.Header.substr(sp + 1);
  return buf;
}

struct TNodeInfo {
  int64_t Pre = 0;   // pre-order number
  int64_t End = 0;   // one past the last pre-order number of the subtree
  size_t Index = 0;  // position among the parent's children
};

class TGenerator {
 public:
  TGenerator(TVrmlReaderState& st, TNode& root, const TVrmlFacetProc& facet,
             const TVrmlGroupProc& group, float scale, bool count_problems)
      : st_(st), facet_(facet), group_(group), scale_(scale), count_(count_problems) {
    Index(root);
  }
  void Walk(TNode& node);

 private:
  void Index(TNode& root);
  void Announce(const TNode& node);
  void FaceList(const TNode& f);
  void Emit(const TNode& f, int64_t t, int32_t k0, int32_t k1, int32_t k2);

  const TNode* FindList(const TNode& f, uint8_t kind);
  const TNode* FindColors(const TNode& f);
  const TNode* FindByUse(const TNode& f, uint8_t kind);
  const TNode* FindDef(const TNode& f, const std::string& name);
  const TNode* FindMaterial(const TNode& f);
  TMatrix4 Accumulated(const TNode& f);
  // Identity times the first `count` collected matrices of level A, in order.
  const TMatrix4& LevelProduct(const TNode& a, size_t count);
  // Per child of A: the material it offers (itself, or the last one of an appearance).
  const std::vector<const TNode*>& LevelMaterialsBefore(const TNode& a);
  const std::vector<const TNode*>& LevelMaterialsAfter(const TNode& a);
  const TNode* DirectFindMaterial(const TNode& f);
  const std::vector<const TNode*>& LevelPrefix(const TNode& a, uint8_t kind);
  const std::vector<std::pair<size_t, const TMatrix4*>>& LevelMatrices(const TNode& a);
  // The same searches walked directly over the tree, for tests of the indexed ones.
  const TNode* DirectFindDef(const TNode& f, const std::string& name);
  const TNode* DirectFindList(const TNode& f, uint8_t kind);
  const TNode* DirectFindColors(const TNode& f);
  TMatrix4 DirectAccumulated(const TNode& f);

  TVrmlReaderState& st_;
  const TVrmlFacetProc& facet_;
  const TVrmlGroupProc& group_;
  float scale_;
  bool count_;
  bool stop_ = false;
  bool present_[10] = {};

  std::unordered_map<const TNode*, TNodeInfo> info_;
  std::unordered_map<std::string, std::vector<const TNode*>> defs_;  // by DEF name, pre-order
  std::map<std::pair<const TNode*, uint8_t>, std::vector<const TNode*>> prefix_;
  std::unordered_map<const TNode*, const TNode*> colour_level_;
  std::unordered_map<const TNode*, std::vector<std::pair<size_t, const TMatrix4*>>> matrices_;
  std::unordered_map<const TNode*, std::vector<TMatrix4>> products_;
  std::unordered_map<const TNode*, std::vector<const TNode*>> materials_before_, materials_after_;

  // Data of the face list being generated.
  const TNode* points_ = nullptr;
  const TNode* normals_ = nullptr;
  const TNode* colours_ = nullptr;
  const TNode* material_ = nullptr;
  const TNode* normal_rows_ = nullptr;
  const TNode* face_colours_ = nullptr;
  const TNode* material_rows_ = nullptr;
  TMatrix4 m_, mn_;
  uint8_t kind_ = 1;
  TVector3 base_colour_;
  TVector3 normal_[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  std::vector<TVector3> poly_points_;
  std::vector<TTriangleIndices> poly_tris_;
};

void TGenerator::Index(TNode& root) {
  // Iterative pre-order numbering; the tree depth is bounded but the walk need not recurse.
  int64_t counter = 0;
  struct Item {
    const TNode* Node;
    size_t Next;
  };
  std::vector<Item> stack{{&root, 0}};
  info_[&root].Pre = counter++;
  while (!stack.empty()) {
    Item& it = stack.back();
    if (it.Next < it.Node->Children.size()) {
      const TNode* c = it.Node->Children[it.Next].get();
      TNodeInfo& ci = info_[c];
      ci.Pre = counter++;
      ci.Index = it.Next++;
      present_[c->Kind < 10 ? c->Kind : 0] = true;
      // Every "DEF name " in the header makes the node findable under that name.
      for (size_t d = c->Header.find("DEF "); d != std::string::npos;
           d = c->Header.find("DEF ", d + 1)) {
        const size_t sp = c->Header.find(' ', d + 4);
        if (sp == std::string::npos) break;
        defs_[c->Header.substr(d + 4, sp - d - 4)].push_back(c);
      }
      stack.push_back({c, 0});
    } else {
      info_[it.Node].End = counter;
      stack.pop_back();
    }
  }
}

void TGenerator::Announce(const TNode& node) {
  std::string path = node.LodKept ? std::string() : node.GroupName;
  bool skip = node.LodKept;
  for (const TNode* a = node.Parent; a; a = a->Parent) {
    if (skip) {
      skip = false;
      continue;
    }
    if (a->GroupName.empty()) continue;
    path = path.empty() ? a->GroupName : a->GroupName + "-:-" + path;
  }
  if (group_) group_(path, node.LodKept);
}

void TGenerator::Walk(TNode& node) {
  if (stop_) return;
  if (!node.GroupName.empty()) Announce(node);
  if (node.Kind == kVrmlFaceList) FaceList(node);
  for (auto& c : node.Children) {
    if (stop_) return;
    Walk(*c);
  }
}

// The DEF of `name` nearest above F: the first match in pre-order within the subtree of F's
// parent, then of its parent, and so on. A match with exactly one child yields that child; any
// other match closes its branch.
const TNode* TGenerator::FindDef(const TNode& f, const std::string& name) {
  const auto it = defs_.find(name);
  if (it == defs_.end()) return nullptr;
  const auto& list = it->second;
  for (const TNode* a = f.Parent; a; a = a->Parent) {
    const TNodeInfo& ai = info_[a];
    auto pos = std::lower_bound(list.begin(), list.end(), ai.Pre,
                                [&](const TNode* n, int64_t pre) { return info_[n].Pre < pre; });
    int64_t closed_until = -1;
    for (; pos != list.end(); ++pos) {
      const TNodeInfo& ni = info_[*pos];
      if (ni.Pre >= ai.End) break;
      if (ni.Pre < closed_until) continue;
      if ((*pos)->Children.size() == 1) return (*pos)->Children[0].get();
      closed_until = ni.End;
    }
  }
  return nullptr;
}

const TNode* TGenerator::FindByUse(const TNode& f, uint8_t kind) {
  if (!f.Parent) return nullptr;
  const std::string& t = f.Parent->Text;
  const TNode* result = nullptr;
  for (size_t u = t.find(" USE "); u != std::string::npos; u = t.find(" USE ", u + 1)) {
    size_t e = u + 5;
    while (e < t.size() && t[e] != '\t' && t[e] != '\n' && t[e] != '\r' && t[e] != ' ') ++e;
    const std::string name = t.substr(u + 5, e - u - 5);
    const TNode* d = st_.DirectSearches ? DirectFindDef(f, name) : FindDef(f, name);
    if (d && d->Kind == kind) result = d;
  }
  return result;
}

const std::vector<const TNode*>& TGenerator::LevelPrefix(const TNode& a, uint8_t kind) {
  auto [it, fresh] = prefix_.try_emplace({&a, kind});
  if (fresh) {
    auto& v = it->second;
    v.reserve(a.Children.size() + 1);
    const TNode* cur = nullptr;
    v.push_back(cur);
    for (const auto& c : a.Children) {
      for (const auto& x : c->Children)
        if (x->Kind == kind) cur = x.get();
      if (c->Kind == kind) cur = c.get();
      v.push_back(cur);
    }
  }
  return it->second;
}

// Point list (1) or normal list (2) of F: a USE in the text of F's parent, else the walk up
// the ancestors in which the outermost level that holds one wins.
const TNode* TGenerator::FindList(const TNode& f, uint8_t kind) {
  if (const TNode* used = FindByUse(f, kind)) return used;
  const TNode* result = nullptr;
  const TNode* p = f.Parent;
  if (!p) return nullptr;
  if (const TNode* r = LevelPrefix(*p, kind).back()) result = r;
  for (const TNode* a = p->Parent; a; p = a, a = a->Parent) {
    const auto& pre = LevelPrefix(*a, kind);
    const TNode* r = a == f.Parent->Parent ? pre[info_[p].Index] : pre.back();
    if (r) result = r;
  }
  return result;
}

const TNode* TGenerator::FindColors(const TNode& f) {
  if (const TNode* used = FindByUse(f, kVrmlColorList)) return used;
  const TNode* result = nullptr;
  if (!f.Parent) return nullptr;
  auto level = [](const TNode& a, const TNode* skip) {
    const TNode* cur = nullptr;
    for (const auto& c : a.Children) {
      if (c.get() == skip) continue;
      if (c->Kind == kVrmlColorList) cur = c.get();
      for (const auto& x : c->Children)
        if (x->Kind == kVrmlColorList) cur = x.get();
    }
    return cur;
  };
  if (const TNode* r = level(*f.Parent, &f)) result = r;
  for (const TNode* a = f.Parent->Parent; a; a = a->Parent) {
    auto [it, fresh] = colour_level_.try_emplace(a, nullptr);
    if (fresh) it->second = level(*a, nullptr);
    if (it->second) result = it->second;
  }
  return result;
}

const TNode* MaterialOf(const TNode& c) {
  if (c.Kind == kVrmlMaterial) return &c;
  const TNode* r = nullptr;
  if (c.Kind == kVrmlAppearance)
    for (const auto& x : c.Children)
      if (x->Kind == kVrmlMaterial) r = x.get();
  return r;
}

// Element i: the last material offered by children [0, i).
const std::vector<const TNode*>& TGenerator::LevelMaterialsBefore(const TNode& a) {
  auto [it, fresh] = materials_before_.try_emplace(&a);
  if (fresh) {
    const TNode* cur = nullptr;
    it->second.push_back(cur);
    for (const auto& c : a.Children) {
      if (const TNode* m = MaterialOf(*c)) cur = m;
      it->second.push_back(cur);
    }
  }
  return it->second;
}

// Element i: the last material offered by children (i, n).
const std::vector<const TNode*>& TGenerator::LevelMaterialsAfter(const TNode& a) {
  auto [it, fresh] = materials_after_.try_emplace(&a);
  if (fresh) {
    const size_t n = a.Children.size();
    it->second.assign(n + 1, nullptr);
    const TNode* last = nullptr;
    for (size_t i = n; i-- > 0;) {
      it->second[i] = last;
      if (!last) last = MaterialOf(*a.Children[i]);
    }
  }
  return it->second;
}

// The material of F: at each level the last one offered before F's branch; when there is none
// (and none from a nearer level), the last one after it. Without inline files the nearest level
// that gives one wins; with them the walk goes on to the root.
const TNode* TGenerator::FindMaterial(const TNode& f) {
  const TNode* result = nullptr;
  const TNode* p = &f;
  for (const TNode* a = f.Parent; a; p = a, a = a->Parent) {
    if (result && !st_.InlineSeen) break;
    const size_t idx = info_[p].Index;
    if (const TNode* before = LevelMaterialsBefore(*a)[idx]) result = before;
    if (!result) result = LevelMaterialsAfter(*a)[idx];
  }
  return result;
}

const TNode* TGenerator::DirectFindMaterial(const TNode& f) {
  const TNode* result = nullptr;
  const TNode* p = &f;
  for (const TNode* a = f.Parent; a; p = a, a = a->Parent) {
    if (result && !st_.InlineSeen) break;
    for (const auto& c : a->Children) {
      if (c.get() == p) {
        if (result) break;
        continue;
      }
      if (c->Kind == kVrmlMaterial) result = c.get();
      if (c->Kind == kVrmlAppearance)
        for (const auto& x : c->Children)
          if (x->Kind == kVrmlMaterial) result = x.get();
    }
  }
  return result;
}

const std::vector<std::pair<size_t, const TMatrix4*>>& TGenerator::LevelMatrices(const TNode& a) {
  auto [it, fresh] = matrices_.try_emplace(&a);
  if (fresh) {
    std::string buf;
    for (size_t i = 0; i < a.Children.size(); ++i) {
      const TNode& c = *a.Children[i];
      if (c.Matrix && TypeNameOf(c, buf) != "Transform") it->second.push_back({i, c.Matrix.get()});
    }
  }
  return it->second;
}

// Transforms above F: at each level the matrices of the children up to the branch of F (a
// sibling "Transform" block acts only on its own children), nearest level first.
TMatrix4 TGenerator::Accumulated(const TNode& f) {
  TMatrix4 m;
  const TNode* p = &f;
  for (const TNode* a = f.Parent; a; p = a, a = a->Parent) {
    const size_t idx = info_[p].Index;
    const auto& list = LevelMatrices(*a);
    const size_t count =
        static_cast<size_t>(std::lower_bound(list.begin(), list.end(), idx,
                                             [](const std::pair<size_t, const TMatrix4*>& e,
                                                size_t i) { return e.first < i; }) -
                            list.begin());
    if (count > 0) {
      if (std::memcmp(&m, &IdentityMatrix, sizeof m) == 0) {
        // From the identity the product is the level's own running product, computed once in
        // the same order.
        m = LevelProduct(*a, count);
      } else {
        for (size_t k = 0; k < count; ++k) m = VrmlMatrixMultiply(m, *list[k].second);
      }
    }
    if (p->Matrix) m = VrmlMatrixMultiply(m, *p->Matrix);
  }
  return m;
}

const TMatrix4& TGenerator::LevelProduct(const TNode& a, size_t count) {
  auto& products = products_[&a];
  const auto& list = LevelMatrices(a);
  if (products.empty()) products.push_back(TMatrix4());
  while (products.size() <= count)
    products.push_back(VrmlMatrixMultiply(products.back(), *list[products.size() - 1].second));
  return products[count];
}

// Depth-first search of A's subtree for a header holding "DEF name ".
const TNode* SearchDef(const TNode& a, const std::string& key, bool& found) {
  if (a.Header.find(key) != std::string::npos) {
    found = a.Children.size() == 1;
    return found ? a.Children[0].get() : nullptr;
  }
  for (const auto& c : a.Children) {
    const TNode* r = SearchDef(*c, key, found);
    if (found) return r;
  }
  return nullptr;
}

const TNode* TGenerator::DirectFindDef(const TNode& f, const std::string& name) {
  const std::string key = "DEF " + name + " ";
  for (const TNode* a = f.Parent; a; a = a->Parent) {
    bool found = false;
    const TNode* r = SearchDef(*a, key, found);
    if (found) return r;
  }
  return nullptr;
}

const TNode* TGenerator::DirectFindList(const TNode& f, uint8_t kind) {
  if (const TNode* used = FindByUse(f, kind)) return used;
  const TNode* result = nullptr;
  for (const TNode* a = f.Parent; a; a = a->Parent)
    for (const auto& c : a->Children) {
      if (c.get() == f.Parent) break;
      for (const auto& x : c->Children)
        if (x->Kind == kind) result = x.get();
      if (c->Kind == kind) result = c.get();
    }
  return result;
}

const TNode* TGenerator::DirectFindColors(const TNode& f) {
  if (const TNode* used = FindByUse(f, kVrmlColorList)) return used;
  const TNode* result = nullptr;
  for (const TNode* a = f.Parent; a; a = a->Parent)
    for (const auto& c : a->Children) {
      if (c.get() == &f) continue;
      if (c->Kind == kVrmlColorList) result = c.get();
      for (const auto& x : c->Children)
        if (x->Kind == kVrmlColorList) result = x.get();
    }
  return result;
}

TMatrix4 TGenerator::DirectAccumulated(const TNode& f) {
  std::vector<const TMatrix4*> collected;
  std::string buf;
  const TNode* p = &f;
  for (const TNode* a = f.Parent; a; p = a, a = a->Parent)
    for (const auto& c : a->Children) {
      if (c->Matrix && (c.get() == p || TypeNameOf(*c, buf) != "Transform"))
        collected.push_back(c->Matrix.get());
      if (c.get() == p) break;
    }
  TMatrix4 m;
  for (const TMatrix4* x : collected) m = VrmlMatrixMultiply(m, *x);
  return m;
}

void TGenerator::FaceList(const TNode& f) {
  const bool direct = st_.DirectSearches;
  points_ = direct ? DirectFindList(f, kVrmlPointList) : FindList(f, kVrmlPointList);
  normals_ = direct ? DirectFindList(f, kVrmlNormalList) : FindList(f, kVrmlNormalList);
  colours_ = !present_[kVrmlColorList] ? nullptr : direct ? DirectFindColors(f) : FindColors(f);
  material_ = !present_[kVrmlMaterial] ? nullptr : direct ? DirectFindMaterial(f) : FindMaterial(f);
  normal_rows_ = face_colours_ = material_rows_ = nullptr;
  if (f.Parent) {
    for (const auto& c : f.Parent->Children) {
      if (!normal_rows_ && present_[kVrmlNormalIndexList] && !c->NormalIndices.empty())
        normal_rows_ = c.get();
      if (!face_colours_ && present_[kVrmlFaceColorIndexList] && !c->FaceColorIndices.empty())
        face_colours_ = c.get();
      if (!material_rows_ && present_[kVrmlMaterialIndexList] && !c->MaterialIndices.empty())
        material_rows_ = c.get();
    }
  }
  m_ = direct ? DirectAccumulated(f) : Accumulated(f);
  mn_ = m_;
  mn_.M[12] = mn_.M[13] = mn_.M[14] = 0;
  if (!points_) return;
  kind_ = normals_ ? 4 : 1;
  if (!normals_) normal_[0] = normal_[1] = normal_[2] = {0, 0, 1};
  base_colour_ = {0.7f, 0.825f, 0.825f};
  if (material_ && material_->Material && !material_->Material->DiffuseColor.empty())
    base_colour_ = material_->Material->DiffuseColor[0];

  const auto& rows = f.Faces;
  const size_t point_count = points_->Points.size();
  int64_t t = 0;
  if (!f.HasPolygons) {
    for (const auto& r : rows) {
      if (stop_) return;
      Emit(f, t++, r[0], r[1], r[2]);
    }
    return;
  }
  std::vector<int32_t> corners;
  for (size_t r = 0; r < rows.size() && !stop_;) {
    corners.assign(rows[r].begin(), rows[r].end());
    size_t s = r + 1;
    while (s < rows.size() && rows[s][1] < 0) corners.push_back(rows[s++][0]);
    if (corners.size() > 3) {
      bool inside = corners.size() <= kMaxPolygonCorners;
      for (int32_t k : corners) inside = inside && k >= 0 && static_cast<size_t>(k) < point_count;
      if (!inside) {
        if (count_) ++st_.Problems.BadPolygons;
        t += static_cast<int64_t>(corners.size()) - 2;  // keep per-triangle lists in step
      } else {
        poly_points_.clear();
        for (int32_t k : corners) poly_points_.push_back(points_->Points[static_cast<size_t>(k)]);
        if (!TessellatePolygon(poly_points_, poly_tris_) && count_) ++st_.Problems.CutPolygons;
        for (const auto& tri : poly_tris_) {
          if (stop_) return;
          Emit(f, t++, corners[tri[0]], corners[tri[1]], corners[tri[2]]);
        }
      }
    } else {
      Emit(f, t++, rows[r][0], rows[r][1], rows[r][2]);
    }
    r = s;
  }
}

void TGenerator::Emit(const TNode& /*f*/, int64_t t, int32_t k0, int32_t k1, int32_t k2) {
  const int32_t k[3] = {k0, k1, k2};
  const auto& pts = points_->Points;
  for (int j = 0; j < 3; ++j)
    if (k[j] < 0 || static_cast<size_t>(k[j]) >= pts.size()) {
      // A corner beyond the point list drops the triangle rather than reusing an old corner.
      if (count_) ++st_.Problems.BadCorners;
      return;
    }
  TImportFacet facet;
  TVector3* v[3] = {&facet.Vertex1, &facet.Vertex2, &facet.Vertex3};
  for (int j = 0; j < 3; ++j) {
    const TVector3 p = VrmlTransformPoint(pts[static_cast<size_t>(k[j])], m_);
    const long double s = scale_;
    *v[j] = {ToVrmlFloat(static_cast<double>(p.X * s)), ToVrmlFloat(static_cast<double>(p.Y * s)),
             ToVrmlFloat(static_cast<double>(p.Z * s))};
  }

  TVector3 colour = base_colour_;
  if (face_colours_ && colours_) {
    colour = {0, 0, 0};
    const auto& idx = face_colours_->FaceColorIndices;
    if (t < static_cast<int64_t>(idx.size())) {
      const int32_t i = idx[static_cast<size_t>(t)];
      if (i >= 0 && static_cast<size_t>(i) < colours_->Colors.size())
        colour = colours_->Colors[static_cast<size_t>(i)];
    }
  } else if (colours_) {
    colour = {0, 0, 0};
    const auto& c = colours_->Colors;
    for (int j = 0; j < 3; ++j)
      if (static_cast<size_t>(k[j]) < c.size()) {
        const TVector3& ck = c[static_cast<size_t>(k[j])];
        colour.X = static_cast<float>(colour.X + ck.X / 3.0L);
        colour.Y = static_cast<float>(colour.Y + ck.Y / 3.0L);
        colour.Z = static_cast<float>(colour.Z + ck.Z / 3.0L);
      }
  }
  if (material_rows_ && material_ && material_->Material) {
    colour = {0, 0, 0};
    const auto& idx = material_rows_->MaterialIndices;
    const auto& diffuse = material_->Material->DiffuseColor;
    if (t < static_cast<int64_t>(idx.size())) {
      const int32_t i = idx[static_cast<size_t>(t)];
      if (i >= 0 && static_cast<size_t>(i) < diffuse.size())
        colour = diffuse[static_cast<size_t>(i)];
    }
  }

  if (kind_ == 4) {
    const auto& nl = normals_->Normals;
    auto take = [&](int j, int32_t i) {
      if (i >= 0 && static_cast<size_t>(i) < nl.size())
        normal_[j] = VrmlTransformPoint(nl[static_cast<size_t>(i)], mn_);
    };
    if (normal_rows_ && t < static_cast<int64_t>(normal_rows_->NormalIndices.size())) {
      const auto& row = normal_rows_->NormalIndices[static_cast<size_t>(t)];
      for (int j = 0; j < 3; ++j) take(j, row[j]);
    } else {
      for (int j = 0; j < 3; ++j) take(j, k[j]);
    }
  }

  for (int j = 0; j < 3; ++j) st_.Widen(*v[j]);
  if (facet_ && facet_(kind_, facet, normal_[0], normal_[1], normal_[2], colour)) stop_ = true;
}

float LargestExtent(const TVrmlReaderState& st) {
  return std::max(
      {st.BoxMax.X - st.BoxMin.X, st.BoxMax.Y - st.BoxMin.Y, st.BoxMax.Z - st.BoxMin.Z});
}

}  // namespace

void GenerateVRMLFacets(TVrmlReaderState& st, TNode& root, const TVrmlFacetProc& facet_proc,
                        const TVrmlGroupProc& group_proc, float scale, bool count_problems) {
  TGenerator gen(st, root, facet_proc, group_proc, scale, count_problems);
  for (auto& c : root.Children) gen.Walk(*c);
}

bool ImportVRML(TVrmlReaderState& st, const std::string& file_name, TByteSource* source,
                float& extent, const TVrmlFacetProc& facet_proc, float scale,
                const TVrmlGroupProc& group_proc, const TVrmlProgressProc& progress,
                const TVrmlCancelFunc& cancel, const std::string& error_caption,
                const std::string& missing_inline_text) {
  if (!source) {
    TFileSource probe;
    if (!probe.Open(file_name)) {
      AddReadMessage(
          {TReadSeverity::Error, "Cannot open File.", 0, TMsgDlgType::Error, "Error opening File"});
      return false;
    }
  }
  ResetVRMLReaderState(st);
  st.ErrorCaption = error_caption;
  st.MissingInlineText = missing_inline_text;
  st.CancelFunc = cancel;
  std::unique_ptr<TNode> tree = source ? ParseVRMLSource(st, *source, file_name, progress)
                                       : ParseVRMLFile(st, file_name, progress);
  if (!st.ErrorFlag && !st.CancelFlag) {
    const float ex = st.BoxMax.X - st.BoxMin.X, ey = st.BoxMax.Y - st.BoxMin.Y,
                ez = st.BoxMax.Z - st.BoxMin.Z;
    float e = std::max({ex, ey, ez});
    if (scale == 0) {
      if ((std::fabs(ex) < extent && std::fabs(ey) < extent && std::fabs(ez) < extent) ||
          st.ScaleSeen) {
        st.ResetBox();
        const TVrmlFacetProc widen = [&](uint8_t, const TImportFacet&, const TVector3&,
                                         const TVector3&, const TVector3&, const TVector3&) {
          return false;  // the walk itself widens the box
        };
        const TVrmlGroupProc none = [](const std::string&, bool) {};
        GenerateVRMLFacets(st, *tree, widen, none, 1.0f, false);
        e = LargestExtent(st);
        scale = 1;
        for (int i = 0; i < 5 && e < extent; ++i) {
          e *= 1000;
          scale *= 1000;
        }
      } else {
        scale = 1;
      }
    }
    extent = e;
    st.ResetBox();
    GenerateVRMLFacets(st, *tree, facet_proc, group_proc, scale, true);
    extent = LargestExtent(st);
  }
  tree.reset();
  st.DefNames.clear();
  st.DefNodes.clear();
  st.NameTreeRoot.reset();
  st.NameTreeCurrent = nullptr;
  st.CancelFunc = nullptr;
  return !st.ErrorFlag;
}

}  // namespace vx
