#pragma once

#include <initializer_list>

class QAction;

namespace orvane {

// Checkable menu items read as check boxes, or as radio buttons where one item of a set
// is chosen, with their checked state: the toolkit's own menu items tell a screen reader
// only "checked", never that an item can be checked at all. Each change of the mark is
// reported as it happens. Call before the items' menus are first read.
void ExposeCheckItems(std::initializer_list<QAction *> items);
void ExposeRadioItems(std::initializer_list<QAction *> items);

} // namespace orvane
