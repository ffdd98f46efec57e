// The element list's and the custom views' service slots (model/services.h): the scene model,
// the readers, the display and the window reach the element list and the views through them.
#pragma once

namespace vx {

// Binds every slot of the ElementList and CustomViews owners. The program's start calls it
// beside InitDisplayServices; test programs that run the element list call it too.
void InitElementServices();

// The published viewer's start view (custom view, master view, animation or the slide-show
// question), as the carried viewer settings name it (g.Publish.PublishStartView).
void ApplyViewerStartSettings();

}  // namespace vx
