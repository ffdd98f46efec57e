// Orientations of the standard views (rotation matrices, row vectors, row 3 = (0, 0, 0, 1)).
#pragma once

#include "model/vector_types.h"

namespace vx {

inline constexpr TMatrix4 ViewMatrixFront{{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
inline constexpr TMatrix4 ViewMatrixBack{{-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
inline constexpr TMatrix4 ViewMatrixLeft{{0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
inline constexpr TMatrix4 ViewMatrixRight{{0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
inline constexpr TMatrix4 ViewMatrixTop{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
inline constexpr TMatrix4 ViewMatrixBottom{{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}};
// A turn of 45 degrees about z followed by a tilt of 35 degrees: the isometric "3D" view.
inline constexpr TMatrix4 ViewMatrix3D{{0.7071067f, 0.4055797f, -0.5792279f, 0,  //
                                        -0.7071067f, 0.4055797f, -0.5792279f, 0,  //
                                        0, 0.8191521f, 0.5735764f, 0,             //
                                        0, 0, 0, 1}};

}  // namespace vx
