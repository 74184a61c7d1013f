#pragma once

#include <QObject>

class QWidget;

namespace orvane {

// The text a screen reader reads for a hint: the tool tip without rich-text markup.
QString HintText(const QWidget *widget);

// Fills in what a screen reader needs for every control of a window: the description
// from the control's hint where none is set, and a name from the first line of that
// hint where the control has no name of its own (no text, no label, none set).
// Names and descriptions set explicitly are kept.
void DescribeFromHints(QWidget *window);

// Makes drop-down lists read by their names; installed once, before any is read.
void InstallAccessibleNames();

// Enter and keypad Enter in a control that would keep them (a calendar's day grid)
// press its dialog's default button, as Enter does everywhere else in the dialog.
void PassEnterToDefaultButton(QWidget *control);

// Installed once on the application: describes each window when it is first shown,
// dialogs made later included, and keeps descriptions taken from hints in step with
// hints that change (a note's hint carries its update time).
class AccessibilityWatcher : public QObject
{
public:
    explicit AccessibilityWatcher(QObject *parent = nullptr);
    ~AccessibilityWatcher() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace orvane
