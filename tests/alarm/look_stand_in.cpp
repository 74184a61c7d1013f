#include "platform/Look.h"

// Used only until the look's implementation is part of the build.
void orvane::ApplyLook(QWidget *, bool) {}
