// Every window usable without a mouse and with a screen reader: names, descriptions,
// labels tied to their controls, Enter and Esc, Tab order, first focus, readable text.
#include "tests/support/ProgramRun.h"
#include "alarm/Alarm.h"
#include "app/About.h"
#include "app/Primer.h"
#include "shared/ProgramState.h"
#include "notes/NoteWindows.h"
#include "notes/Note.h"
#include "notes/NoteFile.h"
#include "notes/NoteList.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/DriveLayer.h"
#include "platform/HelpViewer.h"
#include "platform/Look.h"
#include "platform/Prompter.h"
#include "tools/Color.h"
#include "tools/FindReplace.h"
#include "tools/FontChoice.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace orvane;

namespace {

// Asks through the interface a screen reader uses. A widget without one yields an empty text, so
// it is reported as nameless instead of crashing the test.
QString accText(QWidget *w, QAccessible::Text t)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(t) : QString();
}

// Decides what gaps must find a name for. Labels and plain containers are left out: they are not
// operated, and a label's text reaches the user through the control it is tied to.
bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractItemView *>(w)
           || qobject_cast<const QCalendarWidget *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// Identifies a widget in a failure message, as in "btnSet QPushButton"; one without an object name
// is given by its class alone.
QString label(const QWidget *w)
{
    return (w->objectName().isEmpty() ? QString() : w->objectName() + u' ')
           + QString::fromLatin1(w->metaObject()->className());
}

// What a screen reader would miss in a window: controls without a name, and hints
// that it cannot read. Also counts the controls looked at.
QStringList gaps(QWidget *window, int *controls = nullptr)
{
    QStringList out;
    int n = 0;
    // The search goes through every level, so the parts inside compound widgets are checked too.
    // Visibility is asked relative to the window, which leaves out controls that stay hidden when
    // the window shows.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // A table's header is read with the table's cells, not as a control of its own.
        if (!isControl(w) || !w->isVisibleTo(window) || qobject_cast<QHeaderView *>(w))
            continue;
        // Counted after the skips, so the caller can tell a window without gaps from one where
        // nothing was looked at. A control with several gaps counts once but adds several lines.
        ++n;
        if (accText(w, QAccessible::Name).trimmed().isEmpty())
            out << label(w) + QStringLiteral(": no name");
        // A list named by one of its own items tells nothing of what it picks.
        if (auto *box = qobject_cast<const QComboBox *>(w); box && box->findText(accText(w, QAccessible::Name)) >= 0)
            out << label(w) + QStringLiteral(": named by its item ") + accText(w, QAccessible::Name);
        // A description is owed only where there is a hint to read. The property is asked as well
        // as the tooltip, so a hint held in just one of the two still counts.
        if (!w->property("orvaneHint").toString().isEmpty() || !w->toolTip().isEmpty())
            if (accText(w, QAccessible::Description).trimmed().isEmpty())
                out << label(w) + QStringLiteral(": no description");
    }
    if (controls)
        *controls = n;
    return out;
}

// The control a focused widget belongs to: itself, or the named ancestor it is part of.
QString controlOf(QWidget *w, const QWidget *window)
{
    // Focus often sits on an inner widget that has no name or one that Qt gave it, starting with
    // "qt_". Climbing to the first other name turns such a part into the control the test tables
    // speak of.
    while (w && w != window && (w->objectName().isEmpty() || w->objectName().startsWith(u"qt_")))
        w = w->parentWidget();
    // A climb that ends at the window gives the window's own name; no widget at all gives an empty
    // string, which matches no expected control.
    return w ? w->objectName() : QString();
}

// Relative luminance as WCAG defines it: the channels are made linear, then weighted. The weights
// add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor &c)
{
    auto ch = [](double v) { v /= 255.0; return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.red()) + 0.7152 * ch(c.green()) + 0.0722 * ch(c.blue());
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, black and white 1.05 / 0.05 = 21.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour painted behind a widget that fills no background of its own.
QColor backgroundBehind(const QWidget *w)
{
    // Stops at the first widget that fills its own background, and at the window at the latest, as
    // that is painted in any case. The widget passed in may be the answer itself; it must not be
    // null.
    const QWidget *p = w;
    while (p && !p->autoFillBackground() && !p->isWindow())
        p = p->parentWidget();
    return p->palette().color(p->backgroundRole());
}

struct Program : testing::ProgramRun
{
    // The two notes are written before the base class starts the program, so it comes up with them
    // in place. The list test counts on exactly these two and on their first lines as captions.
    bool start(bool style3D = true)
    {
        if (!writeNote(1, QStringLiteral("Shopping\r\nmilk"), QRect(70, 50, 300, 200))
            || !writeNote(2, QStringLiteral("Call Bob"), QRect(100, 50, 300, 200)))
            return false;
        if (!ProgramRun::start())
            return false;
        // The look is switched through the menu's own handler, and only when the loaded setting
        // differs from the one asked for.
        if (state->settings.style3D != style3D)
            style3D ? main->mnu3DStyleClick() : main->mnuWindowsDefaultClick();
        main->show();
        return true;
    }
};

// One window of the program, built as the program builds it, shown.
struct Window
{
    Program program;
    NoteEntry slot;
    SettingsRecord settings;
    // Set for the dialogs, which nothing else owns. Declared after program and slot so that it is
    // destroyed before them: the alarm dialog is given the program's clock and stores its alarm in
    // slot.
    std::unique_ptr<QWidget> own;
    // Does not own. For the main and note kinds it points at a window of program; it stays null
    // when the start fails or the kind is unknown, so a test should check it first.
    QWidget *window = nullptr;

    // The program is started for the main and note kinds alone. The dialogs are built on their
    // own, with default settings and an empty slot, so a test sees their state without a main
    // window behind them.
    explicit Window(const QString &kind, bool style3D = true)
    {
        if (kind == u"main" || kind == u"note") {
            if (!program.start(style3D))
                return;
            window = kind == u"main" ? static_cast<QWidget *>(program.main.get())
                                     : program.main->noteWindow(1);
        } else if (kind == u"alarm") {
            auto *d = new TfrmAlarm(slot, QStringLiteral("Shopping"), program.clock, {});
            // Hints switched off still leave their texts to the screen reader.
            d->setShowHints(false);
            ApplyLook(d, style3D);
            own.reset(d);
        } else if (kind == u"colour") {
            auto *d = new TfrmColor(settings, {});
            d->setShowHints(false);
            d->setStyle3D(style3D);
            own.reset(d);
        } else if (kind == u"find" || kind == u"replace") {
            auto *d = new FindReplaceDialog(kind == u"find" ? FindReplaceDialog::Kind::Find
                                                            : FindReplaceDialog::Kind::Replace, nullptr);
            d->setStyle3D(style3D);
            own.reset(d);
        } else if (kind == u"about") {
            own.reset(new TfrmAbout);
        } else if (kind == u"help") {
            own.reset(new HelpViewer(nullptr));
        }
        if (own)
            window = own.get();
        if (window) {
            // Focus and key tests need an active window, since QApplication::focusWidget reports
            // nothing otherwise.
            window->show();
            window->activateWindow();
            // A failure here is recorded but leaves just the constructor; the test that made the
            // Window carries on.
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
    }
};

// Runs a dialog the program opens modally and looks at it while it is up.
void whileModal(const std::function<void()> &run, const std::function<void(QWidget *)> &look)
{
    bool seen = false;
    // Queued before run, because run blocks in the dialog's own event loop, and that loop is what
    // fires the timer. The references it captures stay valid, as this function does not return
    // before run does.
    QTimer::singleShot(0, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m)
            return;
        seen = true;
        QTest::qWaitForWindowActive(m);
        look(m);
        // Closing the dialog ends its event loop and lets run return; without it the test would
        // hang.
        if (auto *d = qobject_cast<QDialog *>(m))
            d->reject();
    });
    run();
    // Fails when run came back without a modal window having been up at the time of the look, so a
    // dialog that never opened cannot pass unseen.
    QVERIFY(seen);
}

} // namespace

// Qt Test calls initTestCase first, then each test once for every row its _data slot adds. Most
// tests build a Window of the row's kind, which closes and frees everything when the row ends, so
// that rows do not depend on one another.
class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyControlIsNamedAndDescribed_data();
    void everyControlIsNamedAndDescribed();
    void modalDialogsAreNamedAndDescribed();
    void controlsWithoutTextAreNamed_data();
    void controlsWithoutTextAreNamed();
    void labelsAreTiedToTheirControls_data();
    void labelsAreTiedToTheirControls();
    void toolBarLeavesFocusToTheMenus();
    void focusOnOpen_data();
    void focusOnOpen();
    void enterAndEscape_data();
    void enterAndEscape();
    void tabFollowsTheLayout_data();
    void tabFollowsTheLayout();
    void noteListReadsCaptionsAndCount();
    void descriptionFollowsChangingHint();
    void colourGridReadsTheFocusedCell();
    void textReadableInHighContrast_data();
    void textReadableInHighContrast();

private:
    // Made once before the first test opens a window and held until the test object goes, so it is
    // there for every window opened here.
    std::unique_ptr<AccessibilityWatcher> m_watcher;
};

void TestAccessibility::initTestCase()
{
    m_watcher = std::make_unique<AccessibilityWatcher>();
}

// The row name is also the kind handed to Window, so a new kind there needs just its name added
// here.
void TestAccessibility::everyControlIsNamedAndDescribed_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *k : {"main", "note", "alarm", "colour", "find", "replace", "about", "help"})
        QTest::newRow(k) << QString::fromLatin1(k);
}

void TestAccessibility::everyControlIsNamedAndDescribed()
{
    QFETCH(QString, kind);
    Window w(kind);
    QVERIFY(w.window);
    // The window is checked apart from its controls, since gaps looks at the children alone.
    QVERIFY(!accText(w.window, QAccessible::Name).isEmpty());
    int controls = 0;
    const QStringList missing = gaps(w.window, &controls);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
    // An empty list of gaps proves nothing when no control was found, so at least one must have
    // been looked at.
    QVERIFY(controls > 0);
}

// Gaps from four dialogs are gathered and judged at the end, so one run reports them together.
// Each dialog is opened through the call that blocks, and whileModal closes it again.
void TestAccessibility::modalDialogsAreNamedAndDescribed()
{
    DialogPrompter prompter;
    QStringList found;
    whileModal([&] { prompter.inputBox(QStringLiteral("Orvane Notes Pro"), QStringLiteral("Directory:"),
                                       QStringLiteral("C:\\JOTPAD")); },
               [&](QWidget *m) {
                   found << gaps(m);
                   // The prompt given to the input box must become the name of its edit field. A
                   // failed comparison leaves this lambda only, so whileModal still closes the
                   // dialog.
                   if (auto *edit = m->findChild<QLineEdit *>())
                       QCOMPARE(accText(edit, QAccessible::Name), QStringLiteral("Directory:"));
               });
    whileModal([&] { prompter.message(MessageKind::Confirmation, QStringLiteral("Continue?"),
                                      MessageButtons::YesNo, QString()); },
               [&](QWidget *m) { found << gaps(m); });
    QFileDialog open(nullptr, QStringLiteral("Open a File"));
    open.setFileMode(QFileDialog::ExistingFile);
    // A native file dialog has no Qt widgets inside for gaps to walk through.
    open.setOption(QFileDialog::DontUseNativeDialog);
    whileModal([&] { open.exec(); }, [&](QWidget *m) { found << gaps(m); });
    FontDialogAsker fonts;
    whileModal([&] { fonts.ask(QFont(QStringLiteral("DejaVu Sans"), 10)); },
               [&](QWidget *m) { found << gaps(m); });
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
}

// An empty name or description makes no claim about that text; it does not say that the text must
// be empty. The chkRepeat row, for one, checks the name and leaves the description open.
void TestAccessibility::controlsWithoutTextAreNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("btnNew") << "main" << "btnNew" << "New Note" << "Click to add a new note. Shortcut: Ctrl-N";
    QTest::newRow("btnOpen") << "main" << "btnOpen" << "Open a File" << "Click to open a file. Shortcut: Ctrl-O";
    QTest::newRow("btnDel") << "main" << "btnDel" << "Delete" << "Click to delete selected note. Shortcut: Ctrl-D";
    QTest::newRow("btnPrn") << "main" << "btnPrn" << "Print" << "Click to print selected note. Shortcut: Ctrl-P";
    QTest::newRow("btnHelp") << "main" << "btnHelp" << "Help" << "Click for help. Shortcut: F1";
    QTest::newRow("btnExit") << "main" << "btnExit" << "Exit" << "Click to exit Orvane Notes. Shortcut: Ctrl-Q or ALT-F4.";
    QTest::newRow("lstOnFile") << "main" << "lstOnFile" << "Notes" << "Click to select. Double-click to show this note.";
    QTest::newRow("txtNote") << "note" << "txtNote" << "Note text" << "";
    QTest::newRow("chkRepeat") << "alarm" << "chkRepeat" << "Repeat" << "";
    // A drop-down list is read by its label and its value; its hint says what it is.
    QTest::newRow("cboHour by its label") << "alarm" << "cboHour" << "" << "Hour";
    QTest::newRow("cboMinute") << "alarm" << "cboMinute" << "" << "Minute";
    QTest::newRow("cboAMPM") << "alarm" << "cboAMPM" << "" << "AM / PM";
    QTest::newRow("calDate") << "alarm" << "calDate" << "Date" << "Click to select a date";
    QTest::newRow("btnYearBack") << "alarm" << "btnYearBack" << "<<" << "Skip back a year";
    QTest::newRow("btnSet") << "alarm" << "btnSet" << "Set" << "Set alarm to selected date/time";
    QTest::newRow("colour btnSet") << "colour" << "btnSet" << "OK" << "Apply changes";
    QTest::newRow("txtSample") << "colour" << "txtSample" << "Sample" << "";
    QTest::newRow("txtFindWhat by its label") << "find" << "txtFindWhat" << "Find what:" << "";
    QTest::newRow("txtReplaceWith by its label") << "replace" << "txtReplaceWith" << "Replace with:" << "";
    QTest::newRow("btnClose") << "about" << "btnClose" << "Done" << "Click to close this window.";
    QTest::newRow("imgOrvane") << "about" << "imgOrvane" << "Orvane Technology logo" << "";
    QTest::newRow("imgAppIcon") << "about" << "imgAppIcon" << "Orvane Notes icon" << "";
}

void TestAccessibility::controlsWithoutTextAreNamed()
{
    QFETCH(QString, kind);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    Window w(kind);
    // Found by object name, so the control column must hold the name set in the code and not the
    // text shown on screen.
    auto *c = w.window->findChild<QWidget *>(control);
    QVERIFY(c);
    if (!name.isEmpty())
        QCOMPARE(accText(c, QAccessible::Name), name);
    if (!description.isEmpty())
        QCOMPARE(accText(c, QAccessible::Description), description);
    // A label tied to a control moves the focus there with its accelerator too.
    for (QLabel *l : w.window->findChildren<QLabel *>())
        if (l->buddy() == c && !name.isEmpty())
            QCOMPARE(l->text().remove(u'&'), name);
}

// An empty label column means that the label's object name does not matter, only that some label
// is tied to the control.
void TestAccessibility::labelsAreTiedToTheirControls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("control");
    QTest::newRow("Time") << "alarm" << "lblTime" << "cboHour";
    QTest::newRow("Find what") << "find" << "" << "txtFindWhat";
    QTest::newRow("Replace with") << "replace" << "" << "txtReplaceWith";
}

void TestAccessibility::labelsAreTiedToTheirControls()
{
    QFETCH(QString, kind);
    QFETCH(QString, label);
    QFETCH(QString, control);
    Window w(kind);
    auto *c = w.window->findChild<QWidget *>(control);
    QVERIFY(c);
    // The label is found from its buddy, the link Qt uses both for the accelerator and for the
    // relation checked below. With several labels on one control the last one found is taken.
    QLabel *tied = nullptr;
    for (QLabel *l : w.window->findChildren<QLabel *>())
        if (l->buddy() == c)
            tied = l;
    QVERIFY(tied);
    if (!label.isEmpty())
        QCOMPARE(tied->objectName(), label);
    // The screen reader learns it from the relation it reports.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(c);
    // Relations come as pairs of an interface and a kind. One of them has to lead back to the very
    // label found above, not just to one with the same text.
    bool related = false;
    for (const auto &rel : iface->relations(QAccessible::Label))
        related = related || rel.first->object() == tied;
    QVERIFY(related);
    // Its accelerator, where it has one, moves the focus there.
    const QString text = tied->text();
    const qsizetype amp = text.indexOf(u'&');
    // Skips a text without "&", where amp is -1, and one that ends in it, where no letter follows.
    // For "&Time" amp is 0 and Alt+T is sent, in lower case so that no Shift is implied.
    if (amp >= 0 && amp + 1 < text.size()) {
        QTest::keyClick(w.window, text.at(amp + 1).toLower().toLatin1(), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), c);
    }
}

void TestAccessibility::toolBarLeavesFocusToTheMenus()
{
    Window w(QStringLiteral("main"));
    TfrmMain *m = w.program.main.get();
    // Pairs each button with the menu item for the same command. A name that finds nothing gives a
    // null pointer, which the loop uses at once, so the names must match those of the main window.
    const struct { QPushButton *button; QAction *item; } pairs[] = {
        {m->findChild<QPushButton *>("btnNew"), m->findChild<QAction *>("mnuNewQuickNote")}, {m->findChild<QPushButton *>("btnOpen"), m->findChild<QAction *>("mnuOpenQuickNote")},
        {m->findChild<QPushButton *>("btnDel"), m->findChild<QAction *>("mnuDelQuickNote")}, {m->findChild<QPushButton *>("btnPrn"), m->findChild<QAction *>("mnuPrintQuickNote")},
        {m->findChild<QPushButton *>("btnHelp"), m->findChild<QAction *>("mnuHelpIndex")}, {m->findChild<QPushButton *>("btnExit"), m->findChild<QAction *>("mnuExit")},
    };
    // Each button's command is in a menu and has its own key there.
    for (const auto &p : pairs) {
        // With this policy neither Tab nor a click moves the focus to the button. The keyboard
        // user depends on the menu item instead, which is why it must be visible and have a
        // shortcut.
        QCOMPARE(p.button->focusPolicy(), Qt::NoFocus);
        QVERIFY(p.item->isVisible());
        QVERIFY2(!p.item->shortcut().isEmpty(), qPrintable(p.item->objectName()));
    }
}

// The names are those controlOf gives, so focus on an inner part counts for the control around it.
void TestAccessibility::focusOnOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("focus");
    QTest::newRow("main") << "main" << "lstOnFile";
    QTest::newRow("note") << "note" << "txtNote";
    QTest::newRow("alarm") << "alarm" << "calDate";
    QTest::newRow("colour") << "colour" << "clgColor";
    QTest::newRow("find") << "find" << "txtFindWhat";
    QTest::newRow("replace") << "replace" << "txtFindWhat";
    QTest::newRow("about") << "about" << "btnClose";
    QTest::newRow("help") << "help" << "helpBrowser";
}

void TestAccessibility::focusOnOpen()
{
    QFETCH(QString, kind);
    QFETCH(QString, focus);
    Window w(kind);
    // Focus can arrive a little after activation, through the event loop, so this keeps trying
    // instead of looking once.
    QTRY_VERIFY(QApplication::focusWidget());
    QCOMPARE(controlOf(QApplication::focusWidget(), w.window), focus);
}

// Three outcomes: "accepted" and "rejected" close the dialog with that result, while "findNext"
// emits the signal and leaves it open. Return and the keypad's Enter are different keys to Qt,
// hence a row of its own for the second.
void TestAccessibility::enterAndEscape_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("alarm Enter sets") << "alarm" << int(Qt::Key_Return) << "accepted";
    QTest::newRow("alarm keypad Enter sets") << "alarm" << int(Qt::Key_Enter) << "accepted";
    QTest::newRow("alarm Esc cancels") << "alarm" << int(Qt::Key_Escape) << "rejected";
    QTest::newRow("colour Enter is OK") << "colour" << int(Qt::Key_Return) << "accepted";
    QTest::newRow("colour Esc cancels") << "colour" << int(Qt::Key_Escape) << "rejected";
    QTest::newRow("find Enter finds") << "find" << int(Qt::Key_Return) << "findNext";
    QTest::newRow("find Esc closes") << "find" << int(Qt::Key_Escape) << "rejected";
    QTest::newRow("replace Enter finds") << "replace" << int(Qt::Key_Return) << "findNext";
    QTest::newRow("replace Esc closes") << "replace" << int(Qt::Key_Escape) << "rejected";
    QTest::newRow("about Enter is Done") << "about" << int(Qt::Key_Return) << "accepted";
}

void TestAccessibility::enterAndEscape()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    Window w(kind);
    auto *dialog = qobject_cast<QDialog *>(w.window);
    QVERIFY(dialog);
    // The Enter rows of find and replace expect a search, so there is a word to look for first.
    // Dialogs without this field pass over the step.
    if (auto *what = dialog->findChild<QLineEdit *>(QStringLiteral("txtFindWhat")))
        QTest::keyClicks(what, QStringLiteral("milk"));
    // Named as a string, so that one line serves every dialog class here without a cast to the one
    // that declares the signal.
    QSignalSpy finds(dialog, SIGNAL(findNext()));
    const DateTime before = w.slot.alarm;
    QVERIFY(QApplication::focusWidget());
    // Sent to the focused control and not to the dialog, as a real key press would be. A control
    // that swallowed Enter or Esc would make the row fail.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    if (outcome == u"findNext") {
        // Exactly one: a second signal would mean that both the field and the default button had
        // answered the same key.
        QCOMPARE(finds.count(), 1);
        QVERIFY(dialog->isVisible());
        return;
    }
    QVERIFY(!dialog->isVisible());
    // The dialog can still be asked after it has closed because Window owns it and keeps it until
    // the row ends.
    QCOMPARE(dialog->result(), outcome == u"accepted" ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // The slot starts without an alarm, so Esc must leave it that way and Enter must have stored
    // one. This also shows that the result code and the data agree.
    if (kind == u"alarm")
        QCOMPARE(w.slot.alarm.isNoAlarm(), outcome == u"rejected");
    Q_UNUSED(before);
}

// A row starts with the control that has the focus on opening, because the walk begins there. It
// must therefore agree with the row of the same kind in focusOnOpen_data.
void TestAccessibility::tabFollowsTheLayout_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("alarm") << "alarm"
                           << QStringList{"calDate", "btnYearBack", "btnMonthBack", "btnToday", "btnMonthFore",
                                          "btnYearFore", "cboHour", "cboMinute", "cboAMPM", "chkRepeat",
                                          "btnSet", "btnReset", "btnCancel"};
    QTest::newRow("colour") << "colour" << QStringList{"clgColor", "btnSet", "btnCancel"};
    QTest::newRow("find") << "find"
                          << QStringList{"txtFindWhat", "chkMatchCase", "optUp", "btnFindNext", "btnCancel"};
    QTest::newRow("replace") << "replace"
                             << QStringList{"txtFindWhat", "txtReplaceWith", "chkMatchCase", "btnFindNext",
                                            "btnReplace", "btnReplaceAll", "btnCancel"};
}

void TestAccessibility::tabFollowsTheLayout()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, order);
    Window w(kind);
    if (auto *what = w.window->findChild<QLineEdit *>(QStringLiteral("txtFindWhat")))
        what->setText(QStringLiteral("milk"));   // the search buttons are on
    QStringList seen;
    // The limit of 40 ends the walk if Tab gets caught among later controls and never comes back
    // to the first.
    for (int i = 0; i < 40 && QApplication::focusWidget(); ++i) {
        const QString c = controlOf(QApplication::focusWidget(), w.window);
        // Back at the start, the circle is complete. A second stop inside the first control would
        // also end the walk here, so that control has to be left by a single Tab.
        if (!seen.isEmpty() && c == seen.first())
            break;
        // Several stops in a row within one control are taken as one, so its inner parts do not
        // show up in the order.
        if (seen.isEmpty() || seen.last() != c)
            seen << c;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Joined into one text, so that a failure prints both orders in full.
    QCOMPARE(seen.join(u' '), order.join(u' '));
}

void TestAccessibility::noteListReadsCaptionsAndCount()
{
    Window w(QStringLiteral("main"));
    TfrmMain *m = w.program.main.get();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m->findChild<NoteList *>("lstOnFile"));
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    // Reads the list afresh at each call, so it can be compared again after a note is added.
    // Children with another role than ListItem are passed over.
    auto items = [list] {
        QStringList out;
        for (int i = 0; i < list->childCount(); ++i)
            if (list->child(i)->role() == QAccessible::ListItem)
                out << list->child(i)->text(QAccessible::Name);
        return out;
    };
    QCOMPARE(items(), (QStringList{"Shopping", "Call Bob"}));
    QCOMPARE(accText(m->findChild<QLabel *>("lblOnFile"), QAccessible::Name), QStringLiteral("2 Notes"));
    QCOMPARE(accText(m->noteWindow(2), QAccessible::Name), QStringLiteral("Call Bob"));
    // A minimised window must keep the plain caption as its name, without anything added for its
    // state.
    m->noteWindow(2)->showMinimized();
    QCOMPARE(accText(m->noteWindow(2), QAccessible::Name), QStringLiteral("Call Bob"));

    // The new note becomes number 3 after the two written at the start. Typing into it must reach
    // the list item and the window name, while the count goes from 2 to 3.
    m->btnNewClick();
    TfrmNote *fresh = m->noteWindow(3);
    QVERIFY(fresh);
    QTest::keyClicks(fresh->txtNote, QStringLiteral("Dentist"));
    QCOMPARE(items(), (QStringList{"Shopping", "Call Bob", "Dentist"}));
    QCOMPARE(accText(m->findChild<QLabel *>("lblOnFile"), QAccessible::Name), QStringLiteral("3 Notes"));
    QCOMPARE(accText(fresh, QAccessible::Name), QStringLiteral("Dentist"));
}

void TestAccessibility::descriptionFollowsChangingHint()
{
    Window w(QStringLiteral("note"));
    auto *note = static_cast<TfrmNote *>(w.window);
    QVERIFY(accText(note->txtNote, QAccessible::Description).contains(QStringLiteral("Upd.: 3/7/97")));
    // The clock is moved before the key is typed, because the change is stamped with the clock's
    // time: 2024, 5, 6, 11, 45 has to read as "5/6/24 - 11:45am".
    w.program.clock.set(*DateTime::encode(2024, 5, 6, 11, 45));
    QTest::keyClicks(note->txtNote, QStringLiteral("x"));
    const QString described = accText(note->txtNote, QAccessible::Description);
    QVERIFY2(described.contains(QStringLiteral("Upd.: 5/6/24 - 11:45am")), qPrintable(described));
    QVERIFY(!described.contains(QStringLiteral("Alarm: ")));

    // Written straight into the note's slot, past the alarm dialog, so the window is told by hand
    // to rebuild its hint. The check before this shows that no alarm was described until now.
    w.program.state->notes.slot(1).alarm = *DateTime::encode(2024, 5, 7, 9, 0);
    note->hintAndAlarmRefresh();
    QVERIFY(accText(note->txtNote, QAccessible::Description).contains(QStringLiteral("Alarm: 5/7/24 - 9:00am")));
}

// The grid's cells have no text: its name says which colour has the focus and its use.
void TestAccessibility::colourGridReadsTheFocusedCell()
{
    Window w(QStringLiteral("colour"));
    auto *d = static_cast<TfrmColor *>(w.window);
    ColorGrid *g = d->clgColor;
    // The keys below go to the grid, and the name speaks of the focused cell, so the grid must
    // have the focus from the start.
    QCOMPARE(QApplication::focusWidget(), g);
    QCOMPARE(accText(g, QAccessible::Name), QStringLiteral("Colours: black, text colour"));
    // Moving alone chooses nothing: the name loses "text colour" because that stays with black.
    QTest::keyClick(g, Qt::Key_Right);
    QCOMPARE(accText(g, QAccessible::Name), QStringLiteral("Colours: maroon"));
    // Shift+Space picks the background and Space the text colour. Both on one cell must be read
    // together, not the later in place of the earlier.
    QTest::keyClick(g, Qt::Key_Space, Qt::ShiftModifier);
    QCOMPARE(accText(g, QAccessible::Name), QStringLiteral("Colours: maroon, background colour"));
    QTest::keyClick(g, Qt::Key_Space);
    QCOMPARE(accText(g, QAccessible::Name), QStringLiteral("Colours: maroon, text and background colour"));
    // Fuchsia has neither use, so the name falls back to the colour alone.
    QTest::keyClick(g, Qt::Key_Up);
    QCOMPARE(accText(g, QAccessible::Name), QStringLiteral("Colours: fuchsia"));
}

// Two rows for each of the five kinds, ten in all, since the two looks take their colours from
// different places.
void TestAccessibility::textReadableInHighContrast_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("style3D");
    for (const char *k : {"main", "note", "alarm", "colour", "find"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 3D").arg(k))) << QString::fromLatin1(k) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1 flat").arg(k))) << QString::fromLatin1(k) << false;
    }
}

// A dark scheme whose edit fields are light: text written in the wrong role vanishes.
void TestAccessibility::textReadableInHighContrast()
{
    QFETCH(QString, kind);
    QFETCH(bool, style3D);
    // The application palette is shared by all tests in this run, so it is put back at the end.
    const QPalette saved = QApplication::palette();
    QPalette hc;
    // Each proper pair is easy to read: 21 for window and edit text, about 16.7 for yellow on the
    // button blue. A label that took the Text role over the window colour would be black on black,
    // a contrast of 1.
    hc.setColor(QPalette::Window, Qt::black);
    hc.setColor(QPalette::WindowText, Qt::white);
    hc.setColor(QPalette::Base, Qt::white);
    hc.setColor(QPalette::Text, Qt::black);
    hc.setColor(QPalette::Button, QColor(0, 0, 96));
    hc.setColor(QPalette::ButtonText, Qt::yellow);
    // Set before the window is built, so that colours worked out during construction come from
    // this scheme as well.
    QApplication::setPalette(hc);
    {
        Window w(kind, style3D);
        QVERIFY(w.window);
        QStringList unreadable;
        for (QLabel *l : w.window->findChildren<QLabel *>()) {
            if (!l->isVisibleTo(w.window) || l->text().isEmpty())
                continue;
            // The role is asked from the label itself, so this is the colour it paints with even
            // where the look has given it another role.
            const QColor fg = l->palette().color(l->foregroundRole());
            const QColor bg = backgroundBehind(l);
            if (contrast(fg, bg) < 4.5)
                unreadable << l->objectName() + u' ' + fg.name() + QStringLiteral(" on ") + bg.name();
        }
        // Comes after the contrast loop, so colours chosen by the user are not held to the limit;
        // they need only be shown as chosen.
        if (kind == u"note" && !style3D) {
            // A flat note shows the colours the user chose, its labels included.
            SettingsRecord &s = w.program.state->settings;
            // The record is changed first and then applied. The comparison reads the colours back
            // from the same record, so it holds for whatever the table gives at these two places.
            s.textColor = ColorTableEntry(1);
            s.noteColor = ColorTableEntry(11);
            w.program.main->noteWindows().ApplyViewSettings(1, 2);
            QLabel *l = static_cast<TfrmNote *>(w.window)->lblDateTime;
            // The climb from the label ends at the first widget that fills its background, which
            // must show the note colour. Stored colours have red in the lowest byte and are
            // converted before the comparison.
            QCOMPARE(backgroundBehind(l), ColorFromWindows(s.noteColor));
            QCOMPARE(l->palette().color(l->foregroundRole()), ColorFromWindows(s.textColor));
        }
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("; "))));
    }
    // Placed after the inner block, so the window is gone before the old palette returns and does
    // not have to repaint for it.
    QApplication::setPalette(saved);
}

// Supplies main with a QApplication, which the widgets need before any of them is made, and runs
// the class's private slots.
QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
