// Vexlora 3D toolbar: runs in the 3D annotation of a published PDF when it is activated.
// It adds tool buttons (hide, isolate, show all, fit) and two menu items (load and save a view)
// to the viewer's 3D tool bar, and holds the functions that the page's control bar calls
// through the annotation's context: the section plane, the stored view, part colours and
// moving parts apart. The program puts these lines in front of it:
//   fNodeColorEndArray[i]  the number of the last material of mesh i (0-based, in the order of
//                          the scene's model resources); the viewer lists one material first
//   kx_customControls      true when the page has the control bar
//   kx_hideToolName, kx_isolateToolName, kx_showallToolName, kx_fitToolName,
//   kx_loadviewMenuName, kx_saveviewMenuName   the captions of the buttons and menu items
// Written for old script engines: var, function and plain objects only.

// ---- Pure helpers (no viewer object needed) ------------------------------------------------

// The materials of mesh i: indices into the viewer's material list, first..last (first above
// last: the mesh has none).
function KX_MaterialRange(i) {
  var first = i == 0 ? 1 : fNodeColorEndArray[i - 1] + 2;
  var last = fNodeColorEndArray[i] + 1;
  return { first: first, last: last };
}

// The coordinate of a vector on an axis (1 x, 2 y, 3 z).
function KX_AxisValue(v, axis) {
  return axis == 1 ? v.x : axis == 2 ? v.y : v.z;
}

// A position of the section plane kept inside lower..upper along the axis: below the lower
// bound the whole position becomes the lower corner, above the upper bound the upper corner.
function KX_ClampSection(position, axis, lower, upper) {
  if (KX_AxisValue(position, axis) < KX_AxisValue(lower, axis)) return KX_Copy(lower);
  if (KX_AxisValue(position, axis) > KX_AxisValue(upper, axis)) return KX_Copy(upper);
  return KX_Copy(position);
}

// One step of the section plane: 1 % of the bounds' extent along the axis.
function KX_SectionStep(axis, lower, upper) {
  return (KX_AxisValue(upper, axis) - KX_AxisValue(lower, axis)) / 100;
}

// The bounds of the section plane: the scene's box corners scaled by 0.99.
function KX_SectionBounds(box) {
  return {
    lower: new Vector3(box.min.x * 0.99, box.min.y * 0.99, box.min.z * 0.99),
    upper: new Vector3(box.max.x * 0.99, box.max.y * 0.99, box.max.z * 0.99)
  };
}

// The turn of the plane (degrees about X or Y) for an axis and side.
function KX_PlaneTurn(axis, flipped) {
  if (axis == 1) return { about: "y", degrees: 90 + 180 * (1 - flipped) };
  if (axis == 2) return { about: "x", degrees: 90 + 180 * flipped };
  return { about: "x", degrees: 180 * flipped };
}

// The share of an animation done after `time` seconds (1 at its end).
var kx_explodeTime = 1.5;
function KX_AnimationShare(time) {
  var t = time / kx_explodeTime;
  return t > 1 ? 1 : t < 0 ? 0 : t;
}

// The point from a to b at share t.
function KX_Blend(a, b, t) {
  return new Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

function KX_Copy(v) { return new Vector3(v.x, v.y, v.z); }
function KX_Sub(a, b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
function KX_Add(a, b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
function KX_Scale(a, s) { return new Vector3(a.x * s, a.y * s, a.z * s); }
function KX_Length(a) { return Math.sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
function KX_Unit(a) {
  var l = KX_Length(a);
  return l > 0 ? KX_Scale(a, 1 / l) : new Vector3(0, 0, 1);
}
function KX_Cross(a, b) {
  return new Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The point under the cursor at `distance` from the camera: (mx, my) in pixels of a canvas of
// width x height, the camera looking from `position` at `target` with the up direction `up`;
// perspective with a field of view of fov degrees (vertical), or orthographic with a view plane
// of `plane` high.
function KX_PointAtDistance(view, mx, my, width, height, distance) {
  var forward = KX_Unit(KX_Sub(view.target, view.position));
  var right = KX_Unit(KX_Cross(forward, view.up));
  var up = KX_Cross(right, forward);
  var aspect = height > 0 ? width / height : 1;
  var x = width > 0 ? 2 * mx / width - 1 : 0;
  var y = height > 0 ? 1 - 2 * my / height : 0;
  if (view.orthographic) {
    var half = view.plane / 2;
    var origin = KX_Add(view.position,
                        KX_Add(KX_Scale(right, x * half * aspect), KX_Scale(up, y * half)));
    return KX_Add(origin, KX_Scale(forward, distance));
  }
  var h = Math.tan(view.fov * Math.PI / 360);
  var dir = KX_Unit(KX_Add(forward,
                           KX_Add(KX_Scale(right, x * h * aspect), KX_Scale(up, y * h))));
  return KX_Add(view.position, KX_Scale(dir, distance));
}

// The camera that shows the box whole: looking from the same direction at its centre, at the
// distance the field of view needs (perspective) or with a view plane of the box's size.
function KX_FitCamera(box, view) {
  var centre = KX_Scale(KX_Add(box.min, box.max), 0.5);
  var radius = KX_Length(KX_Sub(box.max, box.min)) / 2;
  var direction = KX_Unit(KX_Sub(view.position, view.target));
  var distance;
  var plane = view.plane;
  if (!view.orthographic) {
    distance = radius / Math.tan(view.fov * Math.PI / 360);
  } else {
    distance = 2 * radius;
    plane = 2 * radius;
  }
  return {
    target: centre,
    position: KX_Add(centre, KX_Scale(direction, distance)),
    plane: plane,
    distance: distance
  };
}

// The breadth-first list of a node and all nodes below it.
function KX_Descendants(node) {
  var list = [];
  if (!node) return list;
  var queue = [node];
  while (queue.length > 0) {
    var n = queue.shift();
    list.push(n);
    for (var c = n.firstChild; c; c = c.nextSibling) queue.push(c);
  }
  return list;
}

// ---- State ---------------------------------------------------------------------------------

var kx_isnewAcrobat = runtime.version > 8.09;
var kx_selectedMesh = null;
var kx_currentCamera = null;
var kx_customView = null;
var kx_mouseDragged = false;
var kx_timeCheck = 0;
var kx_canvasWidth = 0;
var kx_canvasHeight = 0;

var KX_meshTrans = {
  meshes: [],          // per mesh: original, exploded (or null), materials, objectID
  action: null,        // "move", "reset", "color" or null
  actionColor: null,
  grabbed: -1,
  highlighted: -1,
  dragDistance: 0,
  dragOffset: null,
  exploded: false,
  moved: false,
  resetList: []
};

var KX_clippingPlane = {
  on: false,
  axis: 3,
  position: [null, null, null, null],  // per axis 1..3, the remembered position
  flipped: [0, 0, 0, 0],
  step: 0,
  lower: null,
  upper: null,
  node: null
};

// ---- Scene access --------------------------------------------------------------------------

function KX_MeshCount() { return scene.meshes.count; }
function KX_Mesh(i) { return scene.meshes.getByIndex(i); }

function KX_MeshIndex(mesh) {
  for (var i = 0; i < KX_meshTrans.meshes.length; i++)
    if (KX_Mesh(i) == mesh) return i;
  return -1;
}

// The mesh of a hit: the target itself or, on newer viewers, the first mesh below a node hit.
function KX_HitMesh(hit) {
  if (!hit || !hit.target) return -1;
  var i = KX_MeshIndex(hit.target);
  if (i >= 0) return i;
  var nodes = KX_Descendants(hit.target);
  for (var k = 0; k < nodes.length; k++) {
    i = KX_MeshIndex(nodes[k]);
    if (i >= 0) return i;
  }
  return -1;
}

// The meshes of a node and of all nodes below it.
function KX_MeshesOf(node) {
  var out = [];
  var nodes = KX_Descendants(node);
  for (var k = 0; k < nodes.length; k++) {
    var i = KX_MeshIndex(nodes[k]);
    if (i >= 0) out.push(i);
  }
  return out;
}

function KX_Translation(mesh) {
  var t = mesh.transform.translation;
  return new Vector3(t.x, t.y, t.z);
}

// The mesh's transform becomes the move to `position` alone.
function KX_PlaceMesh(i, position) {
  var m = new Matrix4x4();
  m.setIdentity();
  m.translateInPlace(position);
  KX_Mesh(i).transform.set(m);
}

function KX_ForMaterials(i, action) {
  var r = KX_MaterialRange(i);
  for (var k = r.first; k <= r.last && k < scene.materials.count; k++)
    action(scene.materials.getByIndex(k));
}

// After its materials changed the mesh is scaled by a hair so that the viewer draws them anew.
function KX_Touch(i) {
  var m = new Matrix4x4();
  m.setIdentity();
  m.scaleInPlace(new Vector3(1.00001, 1, 1));
  KX_Mesh(i).transform.multiplyInPlace(m);
}

function KX_Highlight(i, on) {
  if (i < 0) return;
  var colour = !on ? new Color(0, 0, 0)
               : KX_meshTrans.action == "reset" ? new Color(0.7, 0.4, 0)
                                                : new Color(0.75, 0, 0);
  KX_ForMaterials(i, function(material) { material.emissiveColor.set(colour); });
  KX_Touch(i);
}

function KX_ClearSelection() {
  if (kx_isnewAcrobat) {
    scene.selectedNode = null;
  } else {
    if (kx_selectedMesh != null) KX_Highlight(KX_MeshIndex(kx_selectedMesh), false);
  }
  kx_selectedMesh = null;
  if (KX_meshTrans.highlighted >= 0) KX_Highlight(KX_meshTrans.highlighted, false);
  KX_meshTrans.highlighted = -1;
}

// What a tool or a colour acts on: the meshes of the selected node (newer viewers) or the
// selected mesh.
function KX_SelectedMeshes() {
  if (kx_isnewAcrobat) return scene.selectedNode ? KX_MeshesOf(scene.selectedNode) : [];
  var i = kx_selectedMesh ? KX_MeshIndex(kx_selectedMesh) : -1;
  return i >= 0 ? [i] : [];
}

function KX_IsClipping(node) {
  return node && node.name && node.name.indexOf("Clipping") >= 0;
}

// ---- Tool buttons and menu items -----------------------------------------------------------

function KX_Hide() {
  if (kx_isnewAcrobat) {
    var nodes = KX_Descendants(scene.selectedNode);
    for (var k = 0; k < nodes.length; k++) nodes[k].visible = false;
    scene.selectedNode = null;
  } else if (kx_selectedMesh) {
    kx_selectedMesh.visible = false;
    KX_ClearSelection();
  }
}

function KX_Isolate() {
  if (kx_isnewAcrobat) {
    if (!scene.selectedNode) return;
    for (var i = 0; i < scene.nodes.count; i++) scene.nodes.getByIndex(i).visible = false;
    var nodes = KX_Descendants(scene.selectedNode);
    for (var k = 0; k < nodes.length; k++) nodes[k].visible = true;
  } else if (kx_selectedMesh) {
    for (var m = 0; m < KX_MeshCount(); m++) KX_Mesh(m).visible = KX_Mesh(m) == kx_selectedMesh;
    KX_ClearSelection();
  }
}

function KX_ShowAll() {
  if (kx_isnewAcrobat) {
    for (var i = 0; i < scene.nodes.count; i++) {
      var n = scene.nodes.getByIndex(i);
      if (!n.visible && !KX_IsClipping(n)) n.visible = true;
    }
  } else {
    for (var m = 0; m < KX_MeshCount(); m++) KX_Mesh(m).visible = true;
  }
}

// The camera as plain values; its up vector (a point) relative to its position.
function KX_CameraView(camera) {
  return {
    position: KX_Copy(camera.position),
    target: KX_Copy(camera.targetPosition),
    up: KX_Sub(camera.up, camera.position),
    fov: camera.fov,
    orthographic: camera.projectionType == camera.TYPE_ORTHOGRAPHIC,
    plane: camera.viewPlaneSize
  };
}

function KX_Fit() {
  var camera = scene.cameras.getByIndex(0);
  var tool = runtime.getCurrentTool();
  var view = KX_CameraView(camera);
  var fit = KX_FitCamera(scene.computeBoundingBox(), view);
  // The up vector is kept relative to the position.
  camera.targetPosition.set(fit.target);
  camera.position.set(fit.position);
  camera.up.set(KX_Add(fit.position, view.up));
  if (view.orthographic) camera.viewPlaneSize = fit.plane;
  runtime.setCurrentTool(tool);
}

function KX_SaveView() {
  var c = scene.cameras.getByIndex(0);
  kx_customView = {
    position: KX_Copy(c.position),
    target: KX_Copy(c.targetPosition),
    roll: c.roll,
    fov: c.fov,
    projectionType: c.projectionType,
    viewPlaneSize: c.viewPlaneSize,
    up: KX_Sub(c.up, c.position),
    transform: new Matrix4x4(c.transform)
  };
}

function KX_LoadView() {
  if (!kx_customView) return;
  var c = scene.cameras.getByIndex(0);
  var v = kx_customView;
  c.projectionType = v.projectionType;
  c.transform.set(v.transform);
  c.position.set(v.position);
  c.targetPosition.set(v.target);
  c.roll = v.roll;
  c.fov = v.fov;
  c.viewPlaneSize = v.viewPlaneSize;
  c.up.set(KX_Add(v.position, v.up));
  scene.update();
}

// ---- Section plane -------------------------------------------------------------------------

function KX_PlaneNode() {
  var p = KX_clippingPlane;
  if (!p.node) {
    p.node = scene.createClippingPlane();
    p.node.name = "Clipping KX";
    KX_HidePlaneNode();
  }
  return p.node;
}

// The hiding place: turned about X and moved far below the scene.
function KX_HidePlaneNode() {
  var box = scene.computeBoundingBox();
  var m = new Matrix4x4();
  m.setIdentity();
  m.rotateAboutXInPlace(Math.PI);
  m.translateInPlace(new Vector3(0, 0, box.min.z - 20 * (box.max.z - box.min.z)));
  KX_clippingPlane.node.transform.set(m);
  KX_clippingPlane.node.visible = false;
}

function KX_SectionHide() {
  KX_PlaneNode();
  KX_HidePlaneNode();
  KX_clippingPlane.on = false;
  scene.update();
}

function KX_SectionShow(axis) {
  var p = KX_clippingPlane;
  var node = KX_PlaneNode();
  if (axis > 0) p.axis = axis;
  var box = scene.computeBoundingBox();
  var bounds = KX_SectionBounds(box);
  p.lower = bounds.lower;
  p.upper = bounds.upper;
  var position = p.position[p.axis];
  if (!position) position = KX_Scale(KX_Add(box.min, box.max), 0.5);
  position = KX_ClampSection(position, p.axis, p.lower, p.upper);
  p.position[p.axis] = position;
  p.step = KX_SectionStep(p.axis, p.lower, p.upper);
  var turn = KX_PlaneTurn(p.axis, p.flipped[p.axis]);
  var m = new Matrix4x4();
  m.setIdentity();
  if (turn.about == "y") m.rotateAboutYInPlace(turn.degrees * Math.PI / 180);
  else m.rotateAboutXInPlace(turn.degrees * Math.PI / 180);
  m.translateInPlace(position);
  node.transform.set(m);
  p.on = true;
  scene.update();
}

function KX_SectionOnOFF() {
  if (KX_clippingPlane.on) KX_SectionHide();
  else KX_SectionShow(0);
}
function KX_SetSectionPlaneXY() { KX_SectionShow(3); }
function KX_SetSectionPlaneXZ() { KX_SectionShow(2); }
function KX_SetSectionPlaneYZ() { KX_SectionShow(1); }

function KX_MoveSectionPlane(steps) {
  var p = KX_clippingPlane;
  if (!p.on) return;
  var position = KX_Copy(p.position[p.axis]);
  var d = steps * p.step;
  if (p.axis == 1) position.x += d;
  else if (p.axis == 2) position.y += d;
  else position.z += d;
  p.position[p.axis] = position;
  KX_SectionShow(0);
}
function KX_MoveSectionPlaneL() { KX_MoveSectionPlane(-1); }
function KX_MoveSectionPlaneR() { KX_MoveSectionPlane(1); }
function KX_MoveSectionPlaneFL() { KX_MoveSectionPlane(-10); }
function KX_MoveSectionPlaneFR() { KX_MoveSectionPlane(10); }

function KX_FlipSectionPlane() {
  var p = KX_clippingPlane;
  if (!p.on) return;
  p.flipped[p.axis] = 1 - p.flipped[p.axis];
  KX_SectionShow(0);
}

// ---- Part colours --------------------------------------------------------------------------

// The swatch's values come blue first: red takes c, green b, blue a.
function KX_ColourMeshes(meshes, a, b, c) {
  for (var k = 0; k < meshes.length; k++) {
    KX_ForMaterials(meshes[k], function(material) {
      material.diffuseColor.set(new Color(c, b, a));
      material.ambientColor.set(new Color(c, b, a));
    });
    KX_Touch(meshes[k]);
  }
}

function KX_SetColor(a, b, c) {
  var target = KX_SelectedMeshes();
  if (target.length == 0) {
    KX_meshTrans.action = "color";
    KX_meshTrans.actionColor = [a, b, c];
    return;
  }
  KX_ColourMeshes(target, a, b, c);
  KX_ClearSelection();
  scene.update();
}

// ---- Moving parts apart --------------------------------------------------------------------

function KX_ExplodeMove() {
  KX_ClearSelection();
  KX_meshTrans.action = "move";
  if (!KX_meshTrans.exploded) {
    KX_meshTrans.exploded = true;
    KX_TimeHandler.animation = "initExplode";
  }
}

// The meshes go back to where they were: animated when the time handler has run since the
// mouse went down, else at once.
function KX_ResetMeshes(meshes) {
  var list = [];
  for (var k = 0; k < meshes.length; k++)
    if (KX_meshTrans.meshes[meshes[k]].exploded) list.push(meshes[k]);
  KX_meshTrans.resetList = list;
  if (KX_TimeHandler.lastTime != kx_timeCheck) {
    KX_TimeHandler.animation = "initUnexplode";
  } else {
    for (var i = 0; i < list.length; i++) {
      KX_PlaceMesh(list[i], KX_meshTrans.meshes[list[i]].original);
      KX_meshTrans.meshes[list[i]].exploded = null;
    }
    KX_meshTrans.resetList = [];
    KX_ClearSelection();
  }
}

function KX_ExplodeReset() {
  if (!KX_meshTrans.exploded) return;
  var target = KX_SelectedMeshes();
  if (target.length > 0) KX_ResetMeshes(target);
  else KX_meshTrans.action = "reset";
  KX_ClearSelection();
}

// One step of the running animation after `delta` seconds.
function KX_AnimationStep(delta) {
  var h = KX_TimeHandler;
  var trans = KX_meshTrans;
  if (h.animation == "initExplode" || h.animation == "initUnexplode") {
    h.time = 0;
    if (h.animation == "initExplode") {
      h.animation = "explode";
    } else {
      h.animation = trans.resetList.length > 0 ? "resetMesh" : "unexplode";
      KX_ClearSelection();
    }
    return;
  }
  if (h.animation != "explode" && h.animation != "unexplode" && h.animation != "resetMesh")
    return;
  h.time += delta;
  var t = KX_AnimationShare(h.time);
  var i;
  if (h.animation == "resetMesh") {
    for (var k = 0; k < trans.resetList.length; k++) {
      i = trans.resetList[k];
      var m = trans.meshes[i];
      if (m.exploded) KX_PlaceMesh(i, KX_Blend(m.exploded, m.original, t));
    }
    if (t >= 1) {
      for (var r = 0; r < trans.resetList.length; r++)
        trans.meshes[trans.resetList[r]].exploded = null;
      trans.resetList = [];
      KX_ClearSelection();
    }
  } else {
    for (i = 0; i < trans.meshes.length; i++) {
      var e = trans.meshes[i];
      if (!e.exploded) continue;
      KX_PlaceMesh(i, h.animation == "explode" ? KX_Blend(e.original, e.exploded, t)
                                               : KX_Blend(e.exploded, e.original, t));
    }
  }
  if (t >= 1) h.animation = null;
}

// ---- Event handlers ------------------------------------------------------------------------

var KX_TimeHandler = new TimeEventHandler();
KX_TimeHandler.animation = null;
KX_TimeHandler.time = 0;
KX_TimeHandler.explodeTime = kx_explodeTime;
KX_TimeHandler.lastTime = 0;
KX_TimeHandler.onEvent = function(event) {
  KX_TimeHandler.lastTime = event.currentTime;
  KX_AnimationStep(event.deltaTime);
};

var KX_RenderHandler = new RenderEventHandler();
KX_RenderHandler.onEvent = function(event) {
  if (event.canvas) {
    kx_currentCamera = event.canvas.getCamera();
    kx_canvasWidth = event.canvas.pixelWidth;
    kx_canvasHeight = event.canvas.pixelHeight;
  }
  if (KX_meshTrans.meshes.length > 0) return;
  for (var i = 0; i < KX_MeshCount(); i++) {
    var r = KX_MaterialRange(i);
    var materials = [];
    for (var k = r.first; k <= r.last; k++) materials.push(k);
    KX_Mesh(i).objectID = i;
    KX_meshTrans.meshes.push({ original: KX_Translation(KX_Mesh(i)), exploded: null,
                               materials: materials, objectID: i });
  }
  runtime.removeEventHandler(KX_RenderHandler);
};

var KX_CameraHandler = new CameraEventHandler();
KX_CameraHandler.onEvent = function(event) {
  kx_currentCamera = scene.cameras.getByIndex(0);
  if (!kx_customControls) return;
  var found = null;
  for (var i = 0; i < scene.nodes.count; i++)
    if (KX_IsClipping(scene.nodes.getByIndex(i))) found = scene.nodes.getByIndex(i);
  if (!found) {
    KX_clippingPlane.node = null;
    KX_clippingPlane.on = false;
    return;
  }
  KX_clippingPlane.node = found;
  if (KX_clippingPlane.on) KX_SectionShow(0);
  else KX_HidePlaneNode();
  found.visible = false;
};

var KX_ToolHandler = new ToolEventHandler();
KX_ToolHandler.onEvent = function(event) {
  if (event.toolName == "hide") KX_Hide();
  else if (event.toolName == "isolate") KX_Isolate();
  else if (event.toolName == "showall") KX_ShowAll();
  else if (event.toolName == "fit") KX_Fit();
  if (kx_customControls && KX_clippingPlane.on) KX_SectionShow(0);
};

var KX_MenuHandler = new MenuEventHandler();
KX_MenuHandler.onEvent = function(event) {
  if (event.menuItemName == "loadview") KX_LoadView();
  else if (event.menuItemName == "saveview") KX_SaveView();
};

function KX_ReleaseOverrides() {
  runtime.overrideRotateTool = false;
  runtime.overridePanTool = false;
  if (kx_isnewAcrobat) runtime.overrideSpinTool = false;
}

var KX_MouseMoveHandler = new MouseEventHandler();
KX_MouseMoveHandler.onMouseMove = true;
KX_MouseMoveHandler.onEvent = function(event) {
  var trans = KX_meshTrans;
  var hit = event.hits && event.hits.length > 0 ? KX_HitMesh(event.hits[0]) : -1;
  if (hit >= 0) {
    if (!kx_isnewAcrobat || trans.action) runtime.overrideSelection = true;
    if (trans.action && trans.grabbed < 0 && hit != trans.highlighted) {
      KX_Highlight(trans.highlighted, false);
      trans.highlighted = hit;
      KX_Highlight(hit, true);
    }
  } else {
    runtime.overrideSelection = false;
    KX_Highlight(trans.highlighted, false);
    trans.highlighted = -1;
  }
};

function KX_MouseDown(event) {
  var trans = KX_meshTrans;
  kx_timeCheck = KX_TimeHandler.lastTime;
  kx_mouseDragged = false;
  if (kx_customControls) runtime.removeEventHandler(KX_MouseMoveHandler);
  var hit = event.hits && event.hits.length > 0 ? KX_HitMesh(event.hits[0]) : -1;
  if (hit < 0) {
    trans.action = null;
    return;
  }
  if (!kx_customControls || !trans.action) return;
  KX_ClearSelection();
  if (trans.action == "move") {
    runtime.overrideRotateTool = true;
    runtime.overridePanTool = true;
    if (kx_isnewAcrobat) runtime.overrideSpinTool = true;
    trans.grabbed = hit;
    KX_Highlight(hit, true);
    var camera = KX_CameraView(scene.cameras.getByIndex(0));
    var at = KX_Translation(KX_Mesh(hit));
    trans.dragDistance = KX_Length(KX_Sub(at, camera.position));
    var cursor = KX_PointAtDistance(camera, event.mouseX, event.mouseY, kx_canvasWidth,
                                    kx_canvasHeight, trans.dragDistance);
    trans.dragOffset = KX_Sub(at, cursor);
  }
}

function KX_MouseMove(event) {
  var trans = KX_meshTrans;
  kx_mouseDragged = true;
  if (trans.grabbed < 0) return;
  var camera = KX_CameraView(scene.cameras.getByIndex(0));
  var cursor = KX_PointAtDistance(camera, event.mouseX, event.mouseY, kx_canvasWidth,
                                  kx_canvasHeight, trans.dragDistance);
  KX_PlaceMesh(trans.grabbed, KX_Add(cursor, trans.dragOffset));
}

function KX_MouseUp(event) {
  var trans = KX_meshTrans;
  var hit = event.hits && event.hits.length > 0 ? KX_HitMesh(event.hits[0]) : -1;
  if (kx_customControls && trans.action) {
    if (trans.action == "move" && trans.grabbed >= 0) {
      trans.moved = true;
      trans.meshes[trans.grabbed].exploded = KX_Translation(KX_Mesh(trans.grabbed));
      KX_ReleaseOverrides();
      KX_Highlight(trans.grabbed, false);
      trans.grabbed = -1;
    } else if (trans.action == "reset" && !kx_mouseDragged && hit >= 0) {
      KX_ResetMeshes(kx_isnewAcrobat ? KX_MeshesOf(event.hits[0].target) : [hit]);
    } else if (trans.action == "color" && !kx_mouseDragged && hit >= 0) {
      var c = trans.actionColor;
      KX_ColourMeshes([hit], c[0], c[1], c[2]);
      scene.update();
    }
  } else if (!kx_isnewAcrobat && !kx_mouseDragged) {
    // Older viewers: a click selects a mesh, a click into empty space clears the selection.
    if (kx_selectedMesh) KX_Highlight(KX_MeshIndex(kx_selectedMesh), false);
    kx_selectedMesh = hit >= 0 ? KX_Mesh(hit) : null;
    if (hit >= 0) KX_Highlight(hit, true);
  }
  trans.action = null;
  if (kx_customControls) runtime.addEventHandler(KX_MouseMoveHandler);
}

var KX_MouseHandler = new MouseEventHandler();
KX_MouseHandler.onMouseDown = true;
KX_MouseHandler.onMouseMove = true;
KX_MouseHandler.onMouseUp = true;
KX_MouseHandler.onEvent = function(event) {
  if (event.isMouseDown) KX_MouseDown(event);
  else if (event.isMouseMove) KX_MouseMove(event);
  else if (event.isMouseUp) KX_MouseUp(event);
};

// ---- Start ---------------------------------------------------------------------------------

runtime.setCurrentTool("Rotate");
runtime.addCustomToolButton("hide", kx_hideToolName, "push");
runtime.addCustomToolButton("isolate", kx_isolateToolName, "push");
runtime.addCustomToolButton("showall", kx_showallToolName, "push");
runtime.addCustomToolButton("fit", kx_fitToolName, "push");
runtime.addCustomMenuItem("loadview", kx_loadviewMenuName, "default", false);
runtime.addCustomMenuItem("saveview", kx_saveviewMenuName, "default", false);
runtime.addEventHandler(KX_ToolHandler);
runtime.addEventHandler(KX_MenuHandler);
runtime.addEventHandler(KX_MouseHandler);
runtime.addEventHandler(KX_TimeHandler);
runtime.addEventHandler(KX_RenderHandler);
runtime.addEventHandler(KX_CameraHandler);
if (kx_customControls) {
  runtime.addEventHandler(KX_MouseMoveHandler);
  KX_PlaneNode();
}
