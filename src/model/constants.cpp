#include "model/constants.h"

namespace vx {

// Standard palette of the DXF colour numbers: 1..9 the named colours, 10..249 twenty-four hues
// 15 degrees apart, each at five brightnesses at full and at half saturation, 250..255 greys.
const std::array<TByteRGB, 256> AciColors = {{
    {0, 0, 0},       {255, 0, 0},     {255, 255, 0},   {0, 255, 0},     {0, 255, 255},    // 0
    {0, 0, 255},     {255, 0, 255},   {255, 255, 255}, {128, 128, 128}, {192, 192, 192},  // 5
    {255, 0, 0},     {255, 127, 127}, {165, 0, 0},     {165, 82, 82},   {127, 0, 0},      // 10
    {127, 63, 63},   {76, 0, 0},      {76, 38, 38},    {38, 0, 0},      {38, 19, 19},     // 15
    {255, 63, 0},    {255, 159, 127}, {165, 41, 0},    {165, 103, 82},  {127, 31, 0},     // 20
    {127, 79, 63},   {76, 19, 0},     {76, 47, 38},    {38, 9, 0},      {38, 23, 19},     // 25
    {255, 127, 0},   {255, 191, 127}, {165, 82, 0},    {165, 124, 82},  {127, 63, 0},     // 30
    {127, 95, 63},   {76, 38, 0},     {76, 57, 38},    {38, 19, 0},     {38, 28, 19},     // 35
    {255, 191, 0},   {255, 223, 127}, {165, 124, 0},   {165, 145, 82},  {127, 95, 0},     // 40
    {127, 111, 63},  {76, 57, 0},     {76, 66, 38},    {38, 28, 0},     {38, 33, 19},     // 45
    {255, 255, 0},   {255, 255, 127}, {165, 165, 0},   {165, 165, 82},  {127, 127, 0},    // 50
    {127, 127, 63},  {76, 76, 0},     {76, 76, 38},    {38, 38, 0},     {38, 38, 19},     // 55
    {191, 255, 0},   {223, 255, 127}, {124, 165, 0},   {145, 165, 82},  {95, 127, 0},     // 60
    {111, 127, 63},  {57, 76, 0},     {66, 76, 38},    {28, 38, 0},     {33, 38, 19},     // 65
    {127, 255, 0},   {191, 255, 127}, {82, 165, 0},    {124, 165, 82},  {63, 127, 0},     // 70
    {95, 127, 63},   {38, 76, 0},     {57, 76, 38},    {19, 38, 0},     {28, 38, 19},     // 75
    {63, 255, 0},    {159, 255, 127}, {41, 165, 0},    {103, 165, 82},  {31, 127, 0},     // 80
    {79, 127, 63},   {19, 76, 0},     {47, 76, 38},    {9, 38, 0},      {23, 38, 19},     // 85
    {0, 255, 0},     {127, 255, 127}, {0, 165, 0},     {82, 165, 82},   {0, 127, 0},      // 90
    {63, 127, 63},   {0, 76, 0},      {38, 76, 38},    {0, 38, 0},      {19, 38, 19},     // 95
    {0, 255, 63},    {127, 255, 159}, {0, 165, 41},    {82, 165, 103},  {0, 127, 31},     // 100
    {63, 127, 79},   {0, 76, 19},     {38, 76, 47},    {0, 38, 9},      {19, 38, 23},     // 105
    {0, 255, 127},   {127, 255, 191}, {0, 165, 82},    {82, 165, 124},  {0, 127, 63},     // 110
    {63, 127, 95},   {0, 76, 38},     {38, 76, 57},    {0, 38, 19},     {19, 38, 28},     // 115
    {0, 255, 191},   {127, 255, 223}, {0, 165, 124},   {82, 165, 145},  {0, 127, 95},     // 120
    {63, 127, 111},  {0, 76, 57},     {38, 76, 66},    {0, 38, 28},     {19, 38, 33},     // 125
    {0, 255, 255},   {127, 255, 255}, {0, 165, 165},   {82, 165, 165},  {0, 127, 127},    // 130
    {63, 127, 127},  {0, 76, 76},     {38, 76, 76},    {0, 38, 38},     {19, 38, 38},     // 135
    {0, 191, 255},   {127, 223, 255}, {0, 124, 165},   {82, 145, 165},  {0, 95, 127},     // 140
    {63, 111, 127},  {0, 57, 76},     {38, 66, 76},    {0, 28, 38},     {19, 33, 38},     // 145
    {0, 127, 255},   {127, 191, 255}, {0, 82, 165},    {82, 124, 165},  {0, 63, 127},     // 150
    {63, 95, 127},   {0, 38, 76},     {38, 57, 76},    {0, 19, 38},     {19, 28, 38},     // 155
    {0, 63, 255},    {127, 159, 255}, {0, 41, 165},    {82, 103, 165},  {0, 31, 127},     // 160
    {63, 79, 127},   {0, 19, 76},     {38, 47, 76},    {0, 9, 38},      {19, 23, 38},     // 165
    {0, 0, 255},     {127, 127, 255}, {0, 0, 165},     {82, 82, 165},   {0, 0, 127},      // 170
    {63, 63, 127},   {0, 0, 76},      {38, 38, 76},    {0, 0, 38},      {19, 19, 38},     // 175
    {63, 0, 255},    {159, 127, 255}, {41, 0, 165},    {103, 82, 165},  {31, 0, 127},     // 180
    {79, 63, 127},   {19, 0, 76},     {47, 38, 76},    {9, 0, 38},      {23, 19, 38},     // 185
    {127, 0, 255},   {191, 127, 255}, {82, 0, 165},    {124, 82, 165},  {63, 0, 127},     // 190
    {95, 63, 127},   {38, 0, 76},     {57, 38, 76},    {19, 0, 38},     {28, 19, 38},     // 195
    {191, 0, 255},   {223, 127, 255}, {124, 0, 165},   {145, 82, 165},  {95, 0, 127},     // 200
    {111, 63, 127},  {57, 0, 76},     {66, 38, 76},    {28, 0, 38},     {33, 19, 38},     // 205
    {255, 0, 255},   {255, 127, 255}, {165, 0, 165},   {165, 82, 165},  {127, 0, 127},    // 210
    {127, 63, 127},  {76, 0, 76},     {76, 38, 76},    {38, 0, 38},     {38, 19, 38},     // 215
    {255, 0, 191},   {255, 127, 223}, {165, 0, 124},   {165, 82, 145},  {127, 0, 95},     // 220
    {127, 63, 111},  {76, 0, 57},     {76, 38, 66},    {38, 0, 28},     {38, 19, 33},     // 225
    {255, 0, 127},   {255, 127, 191}, {165, 0, 82},    {165, 82, 124},  {127, 0, 63},     // 230
    {127, 63, 95},   {76, 0, 38},     {76, 38, 57},    {38, 0, 19},     {38, 19, 28},     // 235
    {255, 0, 63},    {255, 127, 159}, {165, 0, 41},    {165, 82, 103},  {127, 0, 31},     // 240
    {127, 63, 79},   {76, 0, 19},     {76, 38, 47},    {38, 0, 9},      {38, 19, 23},     // 245
    {51, 51, 51},    {80, 80, 80},    {105, 105, 105}, {130, 130, 130}, {190, 190, 190},  // 250
    {255, 255, 255},                                                                      // 255
}};

// The first five are the program's classic colours; the rest alternate light and dark tones so
// that neighbouring files stay easy to tell apart.
const std::array<TByteRGB, 100> PaintColors = {{
    {181, 255, 197}, {255, 173, 255}, {165, 165, 255}, {33, 74, 66},    {214, 173, 173},  // 0
    {255, 214, 140}, {140, 206, 255}, {206, 140, 115}, {99, 156, 99},   {255, 255, 165},  // 5
    {148, 99, 156},  {255, 140, 140}, {115, 181, 181}, {189, 189, 99},  {66, 99, 148},    // 10
    {239, 189, 255}, {173, 214, 99},  {156, 115, 82},  {99, 214, 181},  {255, 189, 123},  // 15
    {123, 123, 189}, {214, 99, 123},  {189, 255, 255}, {82, 132, 66},   {239, 156, 206},  // 20
    {165, 206, 148}, {99, 82, 132},   {255, 231, 206}, {132, 165, 214}, {173, 132, 66},   // 25
    {206, 255, 140}, {140, 66, 99},   {66, 148, 148},  {231, 214, 99},  {189, 148, 214},  // 30
    {255, 115, 82},  {148, 214, 214}, {115, 99, 66},   {214, 231, 255}, {82, 181, 115},   // 35
    {255, 165, 206}, {156, 156, 115}, {49, 82, 115},   {247, 206, 165}, {132, 206, 132},  // 40
    {181, 82, 82},   {165, 181, 255}, {214, 181, 99},  {99, 132, 115},  {255, 214, 239},  // 45
    {123, 214, 255}, {148, 115, 132}, {206, 206, 181}, {66, 115, 82},   {255, 148, 99},   // 50
    {173, 148, 255}, {115, 165, 82},  {231, 132, 165}, {82, 148, 181},  {206, 173, 140},  // 55
    {156, 231, 165}, {99, 66, 66},    {255, 247, 140}, {132, 132, 148}, {214, 115, 214},  // 60
    {165, 231, 206}, {140, 99, 49},   {189, 214, 231}, {66, 132, 115},  {255, 181, 165},  // 65
    {115, 148, 206}, {181, 206, 115}, {148, 82, 115},  {231, 255, 214}, {99, 115, 165},   // 70
    {214, 148, 82},  {132, 189, 165}, {247, 165, 255}, {82, 99, 82},    {189, 231, 140},  // 75
    {173, 115, 148}, {140, 181, 231}, {239, 222, 189}, {66, 82, 148},   {206, 132, 115},  // 80
    {115, 206, 206}, {156, 140, 82},  {255, 206, 214}, {99, 165, 132},  {181, 165, 206},  // 85
    {231, 189, 132}, {82, 115, 115},  {214, 239, 173}, {148, 66, 82},   {189, 140, 181},  // 90
    {140, 231, 231}, {115, 115, 82},  {255, 173, 132}, {66, 165, 99},   {206, 206, 255},  // 95
}};

const std::array<const char*, 43> TipTexts = {
    "To turn the model, drag with the left mouse button; to move it, drag with the right "
    "button; to zoom, drag with the middle button or turn the mouse wheel.",
    "A 3D mouse (a space navigator) moves and turns the model with one hand while the "
    "other hand stays on the ordinary mouse. Its sensitivity is set in the preferences.",
    "When the display reacts slowly, check that hardware acceleration is switched on in "
    "the Options menu. Switch it off only when the graphics driver draws the model "
    "wrongly.",
    "In the painter and in the repair tool, hold down SHIFT while you click to pick "
    "several facets or elements one after the other.",
    "While you pick with the dimension tool, the points, edges and faces that a dimension "
    "can refer to are highlighted under the cursor, so you can see what the next click "
    "will take.",
    "The Auto function of the measuring tool chooses the kind of dimension from what you "
    "click: two points give a distance, two edges an angle, points on an arc a radius.",
    "Click with the right mouse button into the 3D view or into the element list to open "
    "a context menu with the commands that fit the element under the cursor.",
    "Choose the full-screen command to present the model on the whole screen, without "
    "menus and tool bars. Press Esc to return.",
    "Published executables contain the viewer and your model in one file. The receiver "
    "starts the file and views the model without installing anything.",
    "3D models and 2D drawings can be loaded at the same time. Switch between the 3D view "
    "and the 2D drawing with the buttons of the tool bar.",
    "The element list on the right shows the loaded files with their assemblies and "
    "elements. Click an element to select it in the 3D view; double-click a name to "
    "rename it.",
    "The property editor keeps your own notes for every element, such as material, "
    "supplier or part number, and saves them in a property file beside the model.",
    "The custom view editor changes the order and the names of stored views, and updates "
    "a view with the current camera and display state.",
    "Click the eye symbol in front of an element in the element list to hide it or to "
    "show it again. Hidden elements are neither drawn nor picked.",
    "The perspective view shows the model as the eye sees it, with far parts smaller than "
    "near ones. Switch it on or off in the View menu.",
    "The side tool bar at the edge of the 3D view holds the standard views and the "
    "display modes. It can be shown or hidden in the View menu.",
    "A custom view stores the camera together with the visibility, colour and position of "
    "every element. Choose it from the view list to restore the whole scene state.",
    "Custom views are created in the custom view panel below the element list: set up the "
    "view you like, then click the button to store it under a name.",
    "The explode tool moves the elements of an assembly apart, so that hidden inner parts "
    "become visible. Drag the slider to set the distance.",
    "The animation tool plays stored custom views one after the other with smooth "
    "transitions. Set the time of each key frame to control the speed.",
    "The cross-section tool cuts the model with a plane along X, Y or Z. Drag the slider "
    "to move the plane through the model.",
    "While a cross section is shown, the element list can exclude single elements from "
    "the cut, so that they stay whole in front of the section plane.",
    "The section display options choose whether the cut faces are closed with a coloured "
    "cap and whether the section contour is drawn.",
    "The buttons above the element list show all elements, hide all elements, or invert "
    "what is shown, with one click.",
    "Back faces are the inner sides of open or wrongly oriented surfaces. Give them their "
    "own colour in the preferences to find such places at a glance.",
    "The program reads STL, SLP, OBJ, ASC, 3DS, DXF, VRML, Inventor and XGL/ZGL files "
    "with its own readers, and STEP and IGES files through a CAD import library.",
    "Publish a model as a self-contained executable to give it to people who do not have "
    "this program. The receiver only starts the file.",
    "Save a model in the native file format to keep views, dimensions and element "
    "properties, or publish it as a 3D-PDF document that every PDF reader can show.",
    "The free viewer opens native files and published models. Send it to partners who "
    "only need to look at your data.",
    "When a model looks flat, move the light position or change the background colour in "
    "the preferences to get more contrast.",
    "Lines of 2D drawings can be shown or hidden by layer. Thin lines stay visible at "
    "every zoom level when the line width is set to the minimum.",
    "Press F1 at any time to open the help page for the window or tool you are working "
    "in.",
    "The dimension tool measures distances between points, angles between edges and "
    "faces, radii of arcs and the wall thickness at a picked point.",
    "The painter gives faces and elements new colours. Its automatic colouring gives each "
    "element of a file a colour of its own from the program's palette.",
    "The placement tool moves and turns elements exactly: enter offsets and angles, or "
    "align a face of an element with a face of another.",
    "The draft angle analysis colours every face by its angle to the pull direction, so "
    "that faces which would stick in a mould stand out.",
    "The wall thickness analysis colours the model by the thickness of its walls. Thin "
    "places show in the colours at the start of the legend.",
    "Elements can be organised into assemblies: select them in the element list and "
    "choose the command to group them under a new assembly node.",
    "The information tool shows the size, area, volume and facet count of the selected "
    "element or of the whole file.",
    "Printouts can be made to a scale: choose the scale in the print dialog and the "
    "printed model keeps its real dimensions.",
    "For 2D prints, set a pen size for every colour, so that the printed lines get the "
    "widths of the drawing's standard.",
    "Visit the program's web site for tutorials, sample models and news about new "
    "versions.",
    "The program can look for a newer version on the web site by itself. Set how often it "
    "checks in the preferences, or start the check from the Help menu.",
};

}  // namespace vx
