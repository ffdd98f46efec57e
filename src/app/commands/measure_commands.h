// The Tools items of the annotation tool and of the information tool.
#pragma once

namespace vx {

struct TCommandContext;

void RunToolAnnotation(TCommandContext& c);
void RunToolInformation(TCommandContext& c);

}  // namespace vx
