// The Tools items of the annotation tool and of the information tool.
#pragma once

namespace vx {

class TglRender;

void RunToolAnnotation(TglRender& w);
void RunToolInformation(TglRender& w);

}  // namespace vx
