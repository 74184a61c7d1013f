#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace orvane {

class Prompter;

// What a search run needs of the notes: slots 1..noteCount() in order.
class SearchNotes
{
public:
    virtual ~SearchNotes() = default;
    virtual int noteCount() const = 0;
    // The note's memo; null when the slot holds no note (any more).
    virtual QPlainTextEdit *memo(int slot) const = 0;
    virtual int currentSlot() const = 0;
    virtual void setCurrentSlot(int slot) = 0;
    // Makes the note's window visible and brings it to the front.
    virtual void bringToFront(int slot) = 0;
};

// Selects the next match in the memo from its selection; false leaves the selection alone.
bool FindInNote(QPlainTextEdit *memo, const QString &searchText, bool matchCase, bool down);

// The modeless Find and Replace dialogs. Texts and options live as long as the dialog.
class FindReplaceDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Find, Replace };
    FindReplaceDialog(Kind kind, QWidget *parent);

    Kind kind() const { return m_kind; }
    QString findText() const;
    QString replaceText() const;
    bool matchCase() const;
    // The Replace dialog always searches downward.
    bool down() const;
    void setStyle3D(bool style3D);
    // Read out by a screen reader where the user is in the dialog, which stays active so
    // that the next Enter searches again; taken back when the focus moves on.
    void announce(const QString &text);
    void clearAnnouncement();

signals:
    void findNext();
    void replaceOne();
    void replaceAll();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void updateButtons();

    Kind m_kind;
    QLineEdit *m_findWhat = nullptr;
    QLineEdit *m_replaceWith = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QRadioButton *m_up = nullptr;
    QRadioButton *m_down = nullptr;
    QPushButton *m_findNext = nullptr;
    QPushButton *m_replace = nullptr;
    QPushButton *m_replaceAll = nullptr;
    QPointer<QWidget> m_announced;
    QString m_descriptionBefore;
};

// The Find and Replace commands over all notes.
class FindReplaceController : public QObject
{
    Q_OBJECT
public:
    FindReplaceController(SearchNotes &notes, Prompter &prompter, QWidget *dialogParent);

    // Edit > Find (replace = false) and Edit > Replace (replace = true).
    void mnuEditFindClick(bool replace);
    // Find Next of either dialog: one search run with that dialog's text and options.
    void dlgFindFind(FindReplaceDialog *asking);
    // Replace (all = false) or Replace All of the Replace dialog.
    void dlgReplaceReplace(bool all);

    void setStyle3D(bool style3D);
    // Shutdown closes both dialogs.
    void closeDialogs();

    // Each dialog is made when first asked for (most runs never search).
    FindReplaceDialog *findDialog() { return dialog(FindReplaceDialog::Kind::Find); }
    FindReplaceDialog *replaceDialog() { return dialog(FindReplaceDialog::Kind::Replace); }
    bool replaceAllRunning() const { return m_replaceAll; }

private:
    FindReplaceDialog *dialog(FindReplaceDialog::Kind kind);
    int startSlot();
    void runReplaceAll();
    void notFound(const QString &searchText, FindReplaceDialog *asking);
    void announceMatch(FindReplaceDialog *asking, QPlainTextEdit *memo);
    bool notesUnchanged(int count) const;

    SearchNotes &m_notes;
    Prompter &m_prompter;
    QWidget *m_dialogParent;
    FindReplaceDialog *m_find = nullptr;
    FindReplaceDialog *m_replace = nullptr;
    bool m_running = false;
    bool m_replaceAll = false;
    bool m_style3D = true;
};

} // namespace orvane
