#pragma once

#include <QListWidget>

namespace orvane {

// The main window's list of notes. Items are numbered from 1, as slots are;
// index 0 means no selection.
class NoteList : public QListWidget
{
    Q_OBJECT
public:
    explicit NoteList(QWidget *parent = nullptr);

    int itemCount() const { return count(); }
    void append(const QString &text);
    void replace(int index, const QString &text);
    void remove(int index);
    void clearItems();
    QString itemText(int index) const;
    int selectedIndex() const;
    void select(int index);
    // Stops and resumes painting while many windows change.
    void suspendRepaint(bool suspended);

signals:
    void keyReleased(int key);
    // The user moved the selection with the keyboard (arrows, page keys, typing).
    void selectionMovedByKey();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
};

} // namespace orvane
