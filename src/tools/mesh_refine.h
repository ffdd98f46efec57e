// Refinement of a file's triangles before the wall thickness is measured: each iteration splits
// every facet with one, two or three edges longer than a maximum at the midpoints of those edges
// (into two, three or four facets of the same orientation), so that every small area of a wall
// gets a value of its own. The refined mesh stays closed where the source was: a midpoint
// belongs to the undirected edge of the shell, so both facets along the edge use one vertex,
// computed from the edge's end points in one order.
//
// The iterations run on a worker behind the progress bar (Esc asks "Cancel Calculation?") over
// a copy of the shells' triangles; the file's lists are replaced only when the run has
// finished. A facet budget bounds the growth (each iteration can make four facets of one): an
// iteration that would pass it is refused with a message, and the iterations before it stand.
// Iterations stop early once no edge is longer than the maximum.
#pragma once

#include <cstdint>

namespace vx {

enum class TRefineOutcome : uint8_t { Done, Cancelled, OverBudget };

// The most facets a refined file may have.
constexpr int64_t kRefineFacetBudget = 12'000'000;

// Refines file `file_index` in place: `iterations` rounds (none when 0 or below) with edges
// longer than max_edge_length (strictly) split. Every facet becomes flat (its normal at every
// corner). Cancelled: the file is unchanged. OverBudget: the message has been shown and the
// iterations before the refused one are kept.
TRefineOutcome RefineMesh(int file_index, int iterations, float max_edge_length,
                          int64_t facet_budget = kRefineFacetBudget);

// Copies the active file ("Mesh_" and its name), makes the copy active and refines it. On
// Cancelled the copy is removed again and the source is active, as it was; otherwise
// *copy_index (when given) names the copy, which the caller removes when it is done with it.
TRefineOutcome ReMeshActiveFile(int iterations, float max_edge_length, int* copy_index = nullptr,
                                int64_t facet_budget = kRefineFacetBudget);

// The message of a refused iteration.
inline constexpr char kRefineBudgetMessage[] =
    "The refined Mesh would have more than %lld Triangles.\r\nRefinement stopped after %d "
    "Iterations.";

}  // namespace vx
