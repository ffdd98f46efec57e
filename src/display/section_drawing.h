// The section results of the cut shells, drawn in every pass while the section is on: the cut
// segments as lines, or (section closed) each shell's filled cap with its contour lines. The
// plane itself is not drawn. Shells that are hidden, exempt from the section (SectionFlags bit
// 0) or follow the running drag take no part. The contour chain is read only as far as it goes
// and the cap only within SectionCap. Needs a current context.
#pragma once

namespace vx {

void DrawSectionPlane();

}  // namespace vx
