#pragma once

class QWidget;

namespace orvane {

// The two looks of the program: the 3D look (bevelled frames, button-face
// backgrounds) and the flat default look. Applies to the widget and its children.
void ApplyLook(QWidget *widget, bool style3D);

} // namespace orvane
