#include "model/smoothing.h"

#include "model/exact_hash.h"
#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "model/strips.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vx {

namespace {

// Progress over the facets of one smoothing run: a step every 5 percent.
struct TSmoothProgress {
  int64_t Total = 0;
  int64_t Count = 0;
  double NextPercent = 5.0;

  void Restart() {
    Count = 0;
    NextPercent = 5.0;
  }
  void Step() {
    ++Count;
    if (Total > 0 &&
        static_cast<double>(Count) / static_cast<double>(Total) * 100.0 > NextPercent) {
      Ui().ProgressStep();
      NextPercent += 5.0;
    }
  }
  // As many steps at once: the progress shows the same steps when they are done.
  void Advance(int64_t n) {
    Count += n;
    while (Total > 0 &&
           static_cast<double>(Count) / static_cast<double>(Total) * 100.0 > NextPercent) {
      Ui().ProgressStep();
      NextPercent += 5.0;
    }
  }
};

inline bool Takes(const TFacet& f, bool force) {
  return f.NormalKind == kFacetFlat || f.NormalKind == kFacetSmoothed ||
         (force && f.NormalKind == kFacetForcedSmooth);
}

// A flat facet keeps no corner normals of its own.
inline void MakeFlat(TFacet& f) {
  ClearCornerNormals(f);
  f.NormalKind = kFacetFlat;
}

template <class Fn>
void ForEachFacet(TFileSet& file, Fn&& fn) {
  for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s)
    for (TFacet* f = file.Shells[s].Facets; f; f = f->Next) fn(*f);
}

// Every facet of the file that the run takes made flat, a shell's facets on all cores; the
// corner-normal entries go back to their table on this thread, in list order.
void MakeFileFlat(TFileSet& file, bool force, TSmoothProgress& progress) {
  for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
    const TFacetArray facets = ShellFacetArray(file.Shells[s]);
    std::atomic<bool> entries{false};
    ParallelFor(facets.size(), [&](size_t i) {
      TFacet& f = *facets[i];
      if (!Takes(f, force)) return;
      f.NormalKind = kFacetFlat;
      if (f.CornerNormals != 0) entries.store(true, std::memory_order_relaxed);
    });
    // The facets taken are the flat ones now: the others keep a kind that is not taken.
    if (entries)
      for (TFacet* f : facets)
        if (f->NormalKind == kFacetFlat && f->CornerNormals != 0) ClearCornerNormals(*f);
    progress.Advance(static_cast<int64_t>(facets.size()));
  }
}

// The facets at each vertex record, in the order they were entered. A walk of one vertex's
// chain meets exactly the entries a walk of its point-hash bucket keeps (the bucket's entries of
// other vertices are skipped there), in the same order, so the sums come out bit for bit alike.
struct TPointerKey {
  const void* P;
  bool operator==(const TPointerKey& o) const { return P == o.P; }
  static uint32_t Hash(const TPointerKey& k) {
    const uint64_t u = reinterpret_cast<uintptr_t>(k.P);
    return MixHash(static_cast<uint32_t>(u) ^ static_cast<uint32_t>(u >> 32) * 0x9e3779b1u);
  }
};

struct TVertexFacets {
  struct Entry {
    TFacet* Facet;
    int32_t Next;
  };
  struct Chain {
    int32_t Head, Tail;
  };
  TExactHashTable<TPointerKey, Chain> Chains{1024};
  std::vector<Entry> Entries;

  void Add(const TVertex* v, TFacet* f) {
    const int32_t e = static_cast<int32_t>(Entries.size());
    Entries.push_back({f, -1});
    auto [chain, inserted] = Chains.FindOrInsert({v}, Chain{e, e});
    if (!inserted) {
      Entries[chain->Tail].Next = e;
      chain->Tail = e;
    }
  }
  int32_t First(const TVertex* v) {
    const Chain* c = Chains.Find({v});
    return c ? c->Head : -1;
  }
};

// One file of a run whose progress is `progress`.
bool SmoothFile(int file_index, bool force, TSmoothProgress& progress) {
  if (!ValidFileIndex(file_index)) return true;
  TFileSet& file = g.Scene.Files[file_index];
  TUiHooks& ui = Ui();
  const float smooth_angle = g.Settings.Smooth_Angle;
  MarkShellsDisplayChanged(file_index, 0);

  TVertexFacets around;
  ForEachFacet(file, [&](TFacet& f) {
    if (!Takes(f, force)) return;
    f.NormalKind = kFacetFlat;
    for (const TVertex* v : f.Vertex) around.Add(v, &f);
  });

  for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
    for (TFacet* fp = file.Shells[s].Facets; fp; fp = fp->Next) {
      if (ui.EscPressedSinceLastQuery()) {
        ui.SetMouseCursor(0);
        ui.ProcessMessages();
        if (CenteredMessageDlg("Cancel smoothing?", TMsgDlgType::Confirmation, mbYes | mbNo) ==
            mrYes) {
          ui.StatusBusy();
          ui.ProgressSet(0);
          ui.StatusBarText("Reset smooth Information");
          progress.Restart();
          ForEachFacet(file, [&](TFacet& f) {
            progress.Step();
            if (Takes(f, force)) MakeFlat(f);
          });
          // The cancelled run leaves nothing busy behind it.
          ui.StatusReady();
          return false;
        }
        ui.StatusBusy();
        ui.EscPressedSinceLastQuery();
      }
      progress.Step();
      TFacet& f = *fp;
      if (f.NormalKind != kFacetFlat && f.NormalKind != kFacetSmoothed) continue;
      // Every facet that gets here was taken above: its corner sums start at zero.
      TVector3 corner[3];
      for (int k = 0; k < 3; ++k) {
        TVector3 sum{0, 0, 0};
        for (int32_t e = around.First(f.Vertex[k]); e >= 0; e = around.Entries[e].Next) {
          const TFacet& other = *around.Entries[e].Facet;
          if (!(NormalAngleDegrees(other.Normal, f.Normal) <= smooth_angle)) continue;
          sum = sum + other.Normal;
          f.NormalKind = kFacetSmoothed;
        }
        VectorNormalize(sum, corner[k]);
      }
      if (f.NormalKind == kFacetSmoothed)
        SetCornerNormals(f, corner[0], corner[1], corner[2]);
      else
        ClearCornerNormals(f);  // no normal to average (none is a number): it stays flat
    }
  }
  return true;
}

}  // namespace

bool CalcFileSmoothNormals(int file_index, bool force) {
  TSmoothProgress progress;
  if (ValidFileIndex(file_index)) progress.Total = g.Scene.Files[file_index].FacetTotal;
  return SmoothFile(file_index, force, progress);
}

void CalcSmoothNormals(int file_index, bool force) {
  TSmoothProgress progress;
  const int first = file_index == 0 ? 1 : file_index;
  const int last = file_index == 0 ? g.Scene.FileCount : file_index;
  TUiHooks& ui = Ui();
  progress.Total = 0;
  for (int f = first; f <= last; ++f)
    if (ValidFileIndex(f)) progress.Total += g.Scene.Files[f].FacetTotal;
  ui.StatusBarText("Calculate smooth Information");
  progress.Restart();
  ui.EscPressedSinceLastQuery();  // an Esc from before the run does not count
  for (int f = first; f <= last; ++f)
    if (ValidFileIndex(f)) MarkShellsDisplayChanged(f, 0);

  if (!(g.Settings.Smooth_Angle > 0)) {
    for (int f = first; f <= last; ++f)
      if (ValidFileIndex(f)) MakeFileFlat(g.Scene.Files[f], force, progress);
  } else {
    bool completed = true;
    for (int f = first; f <= last && completed; ++f) completed = SmoothFile(f, force, progress);
    if (completed) {
      g.UiState.Display.Smooth = true;
      ui.UiStateChanged();
    }
  }
  ui.ProgressSet(0);
  ui.StatusBarText("");
}

}  // namespace vx
