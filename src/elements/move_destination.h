// The destination dialog's tree (elements/element_hooks.h, TDestinationDialog): where selected
// elements may go. It holds the files and assemblies of the element tree (no shells, no empty
// assemblies, no selected node with what lies below it); in group mode only the group's file.
// The dialog edits this plain list; the caller reads the chosen node afterwards. Nothing here
// changes the scene.
#pragma once

#include "elements/element_hooks.h"

#include <string>

namespace vx {

// Fills dialog.Nodes from the element tree for dialog.Mode and FileFilter, sets Initial (the
// active file's node, or the group's file) and in group mode adds the group node (image 0,
// named NameText) under the first node, which becomes Chosen.
void BuildDestinationTree(TDestinationDialog& dialog);

// A name that no child of node `parent` has: `base`, else base + ":" + n with the smallest n
// from 1 (names compared exactly). `skip` is a node left out of the comparison (-1: none).
// Without a parent (-1) the top-level nodes are compared.
std::string UniqueChildTreeName(const TDestinationDialog& dialog, const std::string& base,
                                int parent, int skip = -1);

// The children of node `parent` (-1: the top level), in order.
std::vector<int> DestinationChildren(const TDestinationDialog& dialog, int parent);

// "New File": a top-level node named by MakeUniqueFileName ("NewFile"; loaded files only, with
// the message when renamed), made in the dialog; returns its index.
int AddDestinationFile(TDestinationDialog& dialog);
// "New Assembly" under `parent`: a unique child name from "NewAssembly"; returns its index
// (-1 with the message "Please select a File or Assembly where the new Assembly should be
// created." when there is no parent).
int AddDestinationAssembly(TDestinationDialog& dialog, int parent);
// The end of an in-place rename of a node made in the dialog: the accepted text (the old one
// for a blank text; a unique file name for a file; a unique name among the node's siblings for
// an assembly, after telling the user).
std::string RenameDestinationNode(TDestinationDialog& dialog, int node, const std::string& text);
// Group mode: the group node moves under `parent` (the user chose that node); re-arrange mode
// only chooses it.
void ChooseDestinationNode(TDestinationDialog& dialog, int node);
// The re-arrange result of the chosen node: the top-level node's text is the file, the texts
// below it, each followed by "+:+", the path.
void DestinationOf(const TDestinationDialog& dialog, std::string& file, std::string& path);

}  // namespace vx
