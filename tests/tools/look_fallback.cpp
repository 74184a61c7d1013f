#include "platform/Look.h"
namespace orvane { void ApplyLook(QWidget *, bool) {} }
