// Runs the 3D-PDF's start script (the file given first; the second argument 1 when the page has
// the control bar) in node on a stub of the viewer's scene: four meshes in three nodes with
// the viewer's material list (one material in front of the exported ones), a camera and the
// event handler classes. Then it works the script's functions and checks what they did.
//   node toolbar_stub.js START_SCRIPT.js 0|1
"use strict";
const fs = require("fs");
const vm = require("vm");

const scriptPath = process.argv[2];
const withBar = process.argv[3] === "1";
const failures = [];
let checks = 0;
function check(ok, what) {
  checks++;
  if (!ok) failures.push(what);
}
function near(a, b, what, eps) {
  check(Math.abs(a - b) <= (eps || 1e-9), what + ": " + a + " != " + b);
}

// ---- The viewer's objects --------------------------------------------------------------------

class Vector3 {
  constructor(x, y, z) { this.x = x || 0; this.y = y || 0; this.z = z || 0; }
  set(x, y, z) {
    if (typeof x === "object") { this.x = x.x; this.y = x.y; this.z = x.z; }
    else { this.x = x; this.y = y; this.z = z; }
  }
}
class Color {
  constructor(r, g, b) { this.r = r || 0; this.g = g || 0; this.b = b || 0; }
  set(c) { this.r = c.r; this.g = c.g; this.b = c.b; }
}
// Row vectors, translation in the last row; only what the script uses.
class Matrix4x4 {
  constructor(other) {
    this.m = other ? other.m.slice() : [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
    this.log = [];
  }
  setIdentity() { this.m = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]; this.log = []; }
  set(o) { this.m = o.m.slice(); this.log = o.log.slice(); }
  multiplyInPlace(o) {
    const a = this.m, b = o.m, r = [];
    for (let i = 0; i < 4; i++)
      for (let j = 0; j < 4; j++) {
        let s = 0;
        for (let k = 0; k < 4; k++) s += a[i * 4 + k] * b[k * 4 + j];
        r.push(s);
      }
    this.m = r;
    this.log = this.log.concat(o.log);
  }
  translateInPlace(v) {
    const t = new Matrix4x4();
    t.m[12] = v.x; t.m[13] = v.y; t.m[14] = v.z;
    t.log = ["move " + v.x + " " + v.y + " " + v.z];
    this.multiplyInPlace(t);
  }
  scaleInPlace(v) {
    const t = new Matrix4x4();
    t.m[0] = v.x; t.m[5] = v.y; t.m[10] = v.z;
    t.log = ["scale " + v.x];
    this.multiplyInPlace(t);
  }
  rotate(axis, rad) {
    const t = new Matrix4x4(), c = Math.cos(rad), s = Math.sin(rad);
    if (axis === "x") { t.m[5] = c; t.m[6] = s; t.m[9] = -s; t.m[10] = c; }
    else { t.m[0] = c; t.m[2] = -s; t.m[8] = s; t.m[10] = c; }
    t.log = ["turn " + axis + " " + Math.round(rad * 180 / Math.PI)];
    this.multiplyInPlace(t);
  }
  rotateAboutXInPlace(rad) { this.rotate("x", rad); }
  rotateAboutYInPlace(rad) { this.rotate("y", rad); }
  get translation() { return new Vector3(this.m[12], this.m[13], this.m[14]); }
}

class Node {
  constructor(name) { this.name = name; this.visible = true; this.firstChild = null; this.nextSibling = null; this.transform = new Matrix4x4(); }
  add(child) {
    if (!this.firstChild) this.firstChild = child;
    else { let c = this.firstChild; while (c.nextSibling) c = c.nextSibling; c.nextSibling = child; }
    return child;
  }
}
class List {
  constructor(items) { this.items = items; }
  get count() { return this.items.length; }
  getByIndex(i) { return this.items[i]; }
}
class Material {
  constructor() { this.diffuseColor = new Color(); this.ambientColor = new Color(); this.emissiveColor = new Color(); }
}

// The model tree: file > (bracket, assembly > (pin, bolt)), and a fourth mesh "washer" under
// the file; meshes are the model nodes. Materials per mesh from the prefix 0, 2, 2, 4: mesh 0
// has 1..1, mesh 1 2..3, mesh 2 none (4..3), mesh 3 4..5; index 0 is the viewer's own.
const root = new Node("two.stl");
const meshes = [new Node("Bracket")];
const asm = root.add(meshes[0]) && root.add(new Node("Asm"));
meshes.push(asm.add(new Node("Pin")), asm.add(new Node("Bolt")));
meshes.push(root.add(new Node("Washer")));
meshes[1].transform.translateInPlace(new Vector3(1, 2, 3));
const nodes = [root, meshes[0], asm, meshes[1], meshes[2], meshes[3]];
const materials = [];
for (let i = 0; i < 6; i++) materials.push(new Material());

const camera = {
  position: new Vector3(0, -100, 0), targetPosition: new Vector3(0, 0, 0),
  up: new Vector3(0, -100, 1), fov: 30, roll: 0, projectionType: 0, TYPE_PERSPECTIVE: 0,
  TYPE_ORTHOGRAPHIC: 1, viewPlaneSize: 10, transform: new Matrix4x4()
};
const scene = {
  meshes: new List(meshes), nodes: new List(nodes), materials: new List(materials),
  cameras: new List([camera]), selectedNode: null, updates: 0,
  computeBoundingBox() { return { min: new Vector3(-10, -20, -30), max: new Vector3(10, 20, 30) }; },
  createClippingPlane() { const n = new Node("plane"); nodes.push(n); return n; },
  update() { this.updates++; }
};
const added = { tools: [], menus: [], handlers: [] };
const runtime = {
  version: 9.0, tool: "Pan",
  addCustomToolButton(name, label, type) { added.tools.push([name, label, type]); },
  addCustomMenuItem(name, label, type, checked) { added.menus.push([name, label, type, checked]); },
  addEventHandler(h) { added.handlers.push(h); },
  removeEventHandler(h) { added.handlers = added.handlers.filter((x) => x !== h); },
  setCurrentTool(t) { this.tool = t; },
  getCurrentTool() { return this.tool; }
};
class Handler {}
const context = vm.createContext({
  Vector3, Color, Matrix4x4, scene, runtime, Math,
  ToolEventHandler: class extends Handler {}, MenuEventHandler: class extends Handler {},
  MouseEventHandler: class extends Handler {}, TimeEventHandler: class extends Handler {},
  RenderEventHandler: class extends Handler {}, CameraEventHandler: class extends Handler {}
});
vm.runInContext(fs.readFileSync(scriptPath, "utf8"), context, { filename: scriptPath });
const js = (code) => vm.runInContext(code, context);

// ---- Start ---------------------------------------------------------------------------------

check(runtime.tool === "Rotate", "the tool becomes Rotate");
check(JSON.stringify(added.tools.map((t) => t[0])) === '["hide","isolate","showall","fit"]', "tool buttons");
check(added.tools[0][1] === "Hide" && added.tools[3][1] === "Fit", "tool captions");
check(added.menus.length === 2 && added.menus[0][0] === "loadview" && added.menus[1][1] === "Save View", "menu items");
check(added.handlers.length === (withBar ? 7 : 6), "handlers: " + added.handlers.length);
check((nodes.length === 7) === withBar, "the section plane node exists only with the bar");

// ---- Materials of a mesh -------------------------------------------------------------------

const ranges = [0, 1, 2, 3].map((i) => js("KX_MaterialRange(" + i + ")"));
check(JSON.stringify(ranges) === JSON.stringify([{ first: 1, last: 1 }, { first: 2, last: 3 },
  { first: 4, last: 3 }, { first: 4, last: 5 }]), "material ranges " + JSON.stringify(ranges));

// The first frame fills the table of meshes, then its handler goes.
const render = added.handlers.find((h) => h instanceof context.RenderEventHandler);
render.onEvent({ canvas: { getCamera: () => camera, pixelWidth: 400, pixelHeight: 200 } });
check(js("KX_meshTrans.meshes.length") === 4, "four meshes");
near(js("KX_meshTrans.meshes[1].original.z"), 3, "original translation");
check(!added.handlers.includes(render), "the render handler removes itself");

// ---- Section plane -------------------------------------------------------------------------

const lower = new Vector3(-9.9, -19.8, -29.7), upper = new Vector3(9.9, 19.8, 29.7);
near(js("KX_SectionStep(3, new Vector3(-9.9, -19.8, -29.7), new Vector3(9.9, 19.8, 29.7))"), 0.594, "step is 1 %", 1e-9);
context.lo = lower; context.hi = upper;
const below = js("KX_ClampSection(new Vector3(5, 5, -40), 3, lo, hi)");
check(below.x === lower.x && below.z === lower.z, "below the bounds: the lower corner");
const above = js("KX_ClampSection(new Vector3(0, 25, 0), 2, lo, hi)");
check(above.y === upper.y && above.x === upper.x, "above the bounds: the upper corner");
const inside = js("KX_ClampSection(new Vector3(1, 2, 3), 1, lo, hi)");
check(inside.x === 1 && inside.y === 2 && inside.z === 3, "inside: kept");
const turns = [[1, 0], [1, 1], [2, 0], [2, 1], [3, 0], [3, 1]].map(([a, f]) => js("KX_PlaneTurn(" + a + "," + f + ")"));
check(JSON.stringify(turns.map((t) => t.about + t.degrees)) ===
  JSON.stringify(["y270", "y90", "x90", "x270", "x0", "x180"]), "plane turns " + JSON.stringify(turns));
if (withBar) {
  js("KX_SectionOnOFF()");
  check(js("KX_clippingPlane.on") === true && js("KX_clippingPlane.axis") === 3, "on for the Z axis");
  near(js("KX_clippingPlane.position[3].z"), 0, "the box centre first");
  js("KX_MoveSectionPlaneFR()");
  near(js("KX_clippingPlane.position[3].z"), 5.94, "ten steps", 1e-9);
  js("KX_FlipSectionPlane()");
  js("KX_SetSectionPlaneYZ()");
  check(js("KX_clippingPlane.axis") === 1, "the X axis");
  js("KX_SetSectionPlaneXY()");
  near(js("KX_clippingPlane.position[3].z"), 5.94, "the Z position is remembered", 1e-9);
  check(js("KX_clippingPlane.flipped[3]") === 1, "and its side");
  for (let i = 0; i < 20; i++) js("KX_MoveSectionPlaneFR()");
  near(js("KX_clippingPlane.position[3].z"), 29.7, "beyond the scene: the upper corner", 1e-9);
  js("KX_SectionOnOFF()");
  check(js("KX_clippingPlane.on") === false, "off again");
  // Show all leaves the plane hidden.
  js("KX_clippingPlane.node.visible = false; KX_ShowAll()");
  check(js("KX_clippingPlane.node.visible") === false, "showall keeps the plane hidden");
}

// ---- Colours, hide and isolate -------------------------------------------------------------

// A swatch's values come blue first.
scene.selectedNode = asm;
js("KX_SetColor(0.25, 0.5, 0.75)");
check(materials[2].diffuseColor.r === 0.75 && materials[2].diffuseColor.b === 0.25, "red takes c, blue a");
check(materials[3].ambientColor.g === 0.5 && materials[1].diffuseColor.r === 0, "the node's meshes only");
check(scene.selectedNode === null, "the selection is cleared");
// Without a target the colour waits for the next click.
js("KX_SetColor(1, 0, 0)");
check(js("KX_meshTrans.action") === "color", "the colour waits");
if (withBar) {
  const mouse = added.handlers.find((h) => h instanceof context.MouseEventHandler && h.onMouseDown);
  mouse.onEvent({ isMouseDown: true, hits: [{ target: meshes[3] }], mouseX: 200, mouseY: 100 });
  mouse.onEvent({ isMouseUp: true, hits: [{ target: meshes[3] }] });
  check(materials[4].diffuseColor.b === 1 && materials[4].diffuseColor.r === 0, "the clicked part takes it");
  check(js("KX_meshTrans.action") === null, "and the action ends");
}
scene.selectedNode = asm;
js("KX_Hide()");
check(!asm.visible && !meshes[1].visible && !meshes[2].visible && meshes[0].visible, "hide: the node and below");
js("KX_ShowAll()");
check(asm.visible && meshes[1].visible, "show all");
scene.selectedNode = meshes[0];
js("KX_Isolate()");
check(meshes[0].visible && !meshes[3].visible && !root.visible, "isolate");
js("KX_ShowAll()");

// ---- Fit -----------------------------------------------------------------------------------

js("KX_Fit()");
const radius = Math.sqrt(20 * 20 + 40 * 40 + 60 * 60) / 2;
near(camera.position.y, -radius / Math.tan(15 * Math.PI / 180), "fit: the distance the view needs", 1e-9);
near(camera.up.z - camera.position.z, 1, "the up vector kept relative to the position", 1e-9);
check(runtime.tool === "Rotate", "the tool is restored");

// ---- The point under the cursor ------------------------------------------------------------

const view = { position: new Vector3(0, -100, 0), target: new Vector3(0, 0, 0), up: new Vector3(0, 0, 1),
  fov: 90, orthographic: false, plane: 10 };
context.view = view;
const centre = js("KX_PointAtDistance(view, 200, 100, 400, 200, 50)");
near(centre.y, -50, "the middle of the canvas looks ahead");
near(centre.x, 0, "straight ahead");
const corner = js("KX_PointAtDistance(view, 400, 0, 400, 200, Math.sqrt(3) * 50)");
// At 90 degrees, the top right corner of a 2:1 canvas looks along (2, 1, 1) in (right, ahead, up).
near(corner.x / (corner.y + 100), 2, "right", 1e-9);
near(corner.z / (corner.y + 100), 1, "up", 1e-9);
near(Math.hypot(corner.x, corner.y + 100, corner.z), Math.sqrt(3) * 50, "at the distance", 1e-9);

// ---- Moving parts apart --------------------------------------------------------------------

near(js("KX_AnimationShare(0.75)"), 0.5, "half way at 0.75 s");
near(js("KX_AnimationShare(3)"), 1, "clamped at the end");
const mid = js("KX_Blend(new Vector3(0, 0, 0), new Vector3(2, 4, 6), 0.25)");
check(mid.x === 0.5 && mid.y === 1 && mid.z === 1.5, "blend");
if (withBar) {
  js("KX_meshTrans.meshes[1].exploded = new Vector3(11, 2, 3)");
  js("KX_ExplodeMove()");
  const time = added.handlers.find((h) => h instanceof context.TimeEventHandler);
  time.onEvent({ deltaTime: 0, currentTime: 1 });
  check(js("KX_TimeHandler.animation") === "explode", "the explode starts");
  time.onEvent({ deltaTime: 0.75, currentTime: 1.75 });
  near(meshes[1].transform.translation.x, 6, "half way there");
  time.onEvent({ deltaTime: 1, currentTime: 2.75 });
  near(meshes[1].transform.translation.x, 11, "there");
  check(js("KX_TimeHandler.animation") === null, "and the animation ends");
  // Reset with nothing selected waits for a click; the part clicked goes back (animated, the
  // time having run since the mouse went down).
  js("KX_meshTrans.action = null; KX_ExplodeReset()");
  check(js("KX_meshTrans.action") === "reset", "reset waits for a click");
  const mouse = added.handlers.find((h) => h instanceof context.MouseEventHandler && h.onMouseDown);
  mouse.onEvent({ isMouseDown: true, hits: [{ target: meshes[1] }], mouseX: 1, mouseY: 1 });
  time.onEvent({ deltaTime: 0, currentTime: 3 });
  mouse.onEvent({ isMouseUp: true, hits: [{ target: meshes[1] }] });
  check(js("KX_TimeHandler.animation") === "initUnexplode", "an animated reset");
  for (let t = 0; t < 4; t++) time.onEvent({ deltaTime: 0.5, currentTime: 3.5 + t });
  near(meshes[1].transform.translation.x, 1, "back at its place");
  check(js("KX_meshTrans.meshes[1].exploded") === null, "no exploded place any more");
}

if (failures.length > 0) {
  console.log("toolbar script: " + failures.length + " of " + checks + " checks failed");
  for (const f of failures) console.log("  " + f);
  process.exit(1);
}
console.log("toolbar script: all checks passed (" + checks + ")");
