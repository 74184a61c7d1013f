#pragma once

class QWidget;

namespace orvane {

// The two looks of the program: the 3D look (bevelled frames, button-face
// backgrounds) and the flat default look. Applies to the widget and its children
// (not to child windows, which get their own call). Colours are the system's.
void ApplyLook(QWidget *widget, bool style3D);

// A widget with this property set to true keeps its frame as it is (a memo whose
// border the view settings choose, a panel with a drawing of its own).
inline constexpr char kLookKeepsFrame[] = "orvaneLookKeepsFrame";
// Set by ApplyLook on the widget: which look it has now.
inline constexpr char kLookIs3D[] = "orvaneLookIs3D";

} // namespace orvane
