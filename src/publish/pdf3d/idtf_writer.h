// The IDTF text of the scene: the intermediate text form of the 3D content of a 3D-PDF, which
// ConvertIDTFToU3D (u3d_writer.h) turns into the U3D stream of the document.
//
// The text holds one GROUP node per file and assembly node of the element tree and one MODEL
// node per shell node, in tree order; one model resource per shell (files in order, shells in
// order: model resource i is mesh i of the document's script); one shader and one material per
// material a shell uses, numbered k = 0, 1, ... over all shells in that order ("Shader<k>",
// "Material<k>"); and one shading modifier per shell. Lines end in CR LF, numbers use ".", names
// are UTF-8. Node placements are not exported (every node carries the identity), and every
// shell is written, shown or hidden.
#pragma once

#include "model/element_tree.h"
#include "model/state/scene_state.h"
#include "model/status.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// One element-tree node with the unique name it is exported under.
struct TExportNode {
  const TVTNode* Node = nullptr;
  std::string Name;
  int32_t FileIndex = 0;
  int32_t ShellIndex = 0;  // 0 for file and assembly nodes
};

// The name a node name is exported under before it is made unique: leading and trailing
// blanks and control characters removed, then every control character, '"', '\'', '[' and
// DEL replaced by '_'.
std::string CleanExportName(std::string_view name);

// Every node below the root in tree order (TVTNode::NextNode), each with a unique export name:
// a name already taken (compared without regard to ASCII case) at position p gets ":" and the
// counter of p appended, and that counter counts up (from 1); the check repeats with the
// longer name. So three nodes named Part become Part, Part:1 and Part:2, and a later part
// becomes part:3.
std::vector<TExportNode> AssignExportNames(const TVirtualTree& tree);

struct TIdtfOptions {
  // Called each time another 5 percent of all facets has been written.
  std::function<void()> ProgressStep;
};

struct TIdtfReport {
  std::vector<TExportNode> Nodes;  // the export names of every node, in tree order
  // Per exported shell, in file and shell order (mesh i): the number k of its last shader, or
  // the previous shell's value when it uses no material (-1 before any).
  std::vector<int32_t> LastShader;
  // The script lines that tell the document's toolbar script the materials of each mesh:
  // "var fNodeColorEndArray = new Array();" and one "fNodeColorEndArray[i] = k;" per mesh, each
  // line ended by CR LF, then two more CR LF.
  std::string ScriptPrefix;
  int64_t FacetsWritten = 0;
};

// Writes the IDTF text of every loaded file into `idtf`. The report gets the export names and
// the script lines (also after a failure, as far as the shells were numbered). Fails without
// text when a facet names a vertex outside its shell's vertex list or a material outside the
// material table.
TStatus WriteIDTF(const TSceneState& scene, const TIdtfOptions& options, std::string& idtf,
                  TIdtfReport& report);

// The script lines of ScriptPrefix for the given per-mesh last shader numbers.
std::string NodeColorScript(const std::vector<int32_t>& last_shader);

}  // namespace vx
