#include "install/Setup.h"

#include "shared/StringResources.h"
#include "install/Installer.h"
#include "install/DesktopMenu.h"
#include "platform/DriveLayer.h"
#include "platform/FileNames.h"
#include "platform/HelpViewer.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace orvane {

// The result is 0 whether the help was shown or not; a failure is told to the user in a box, and
// the event loop is then never entered.
int RunShowHelpMode(const QString &programDir, const QString &language)
{
    const QString file = HelpFileFor(programDir, language);
    // The program as a whole does not quit with its last window; this mode does, or every
    // use of the menu item would leave a process behind.
    QApplication::setQuitOnLastWindowClosed(true);
    HelpViewer viewer;
    // Qt counts only windows with this attribute when it decides whether the last one has closed.
    viewer.setAttribute(Qt::WA_QuitOnClose);
    if (!viewer.showTopic(file, QStringLiteral("HLP_MAIN"))) {
        DialogPrompter prompter;
        prompter.message(MessageKind::Error,
                         QCoreApplication::translate("orvane::TfrmSetup", "Could not find the file\n\"%1\"").arg(file),
                         MessageButtons::Ok, QLatin1String(ProductName));
        return 0;
    }
    QApplication::exec();
    return 0;
}

bool ArialInstalled()
{
    for (const QString &family : QFontDatabase::families()) {
        if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
            return true;
    }
    // fontconfig hands out these for Arial; they have its metrics, so the
    // drawing looks as designed.
    const QString offered = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    // QFontInfo gives the family really used, not the one asked for, so this tells an accepted
    // substitute from an arbitrary one.
    return offered.compare(QLatin1String("Liberation Sans"), Qt::CaseInsensitive) == 0
        || offered.compare(QLatin1String("Arimo"), Qt::CaseInsensitive) == 0;
}

namespace {

// The drawing's sizes are cell heights (ascent plus descent), not em sizes.
QFont CellFont(int cellHeight, bool italic)
{
    // The font is first set to the wanted height, measured, and then scaled by wanted/measured.
    // For a cell of 50 that measures 57, the pixel size becomes 50 * 50 / 57 = 43. The lower limit
    // of 1 is there because Qt does not accept a pixel size of 0.
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setItalic(italic);
    font.setPixelSize(cellHeight);
    const int measured = QFontMetrics(font).height();
    if (measured > 0)
        font.setPixelSize(qMax(1, cellHeight * cellHeight / measured));
    return font;
}

} // namespace

int RunInstallationMode(const QString &sourceDir)
{
    // The window keeps references to the prompter and the drives, so both are made before it and
    // outlive it. The prompter can get its parent only once the window exists.
    DialogPrompter prompter;
    SystemDriveLayer drives;
    TfrmSetup window(prompter, drives, sourceDir);
    prompter.setParent(&window);
    window.exec();
    return 0;
}

TfrmSetup::TfrmSetup(Prompter &prompter, const DriveLayer &drives, QString sourceDir,
                     QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_drives(drives), m_source(std::move(sourceDir))
{
    setObjectName(QStringLiteral("frmSetup"));
    FormCreate();
}

// The window owns the label as its parent; m_titleLabels lets FormCreate() go over the title
// labels again later. A label added later lies on top of the earlier ones, so the order of the
// calls is part of the drawing.
QLabel *TfrmSetup::addLabel(const char *name, int left, int top, const QString &caption,
                            const QFont &font, const QColor &colour)
{
    auto *label = new QLabel(caption, this);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->move(left, top);
    label->adjustSize();
    m_titleLabels << label;
    return label;
}

void TfrmSetup::FormCreate()
{
    // Stays on until the Installer's first busy(false) takes it off, just before the welcome box.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setWindowTitle(QLatin1String(FullProductName) + tr(" Setup"));
    // Asks for a title bar alone, with no system menu and no buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(483, 390);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
    setAutoFillBackground(true);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(15);
    windowFont.setBold(true);
    setFont(windowFont);

    // The black letter goes in first and the red one over it, 4 pixels further left and up, which
    // makes the black one a shadow.
    const QFont big = CellFont(400, false);
    addLabel("lblVb", 22, -35, QStringLiteral("V "), big, Qt::black);
    addLabel("lblVf", 18, -39, QStringLiteral("V "), big, Qt::red);

    const QFont word = CellFont(50, true);
    struct Step { const char *name; int left, top; QColor colour; };
    // All the black copies come before the coloured ones, so no shadow covers a coloured word.
    // Each coloured word lies 3 pixels left of and above its shadow, as 185, 246 against 188, 249,
    // and the rows are 56 pixels apart.
    const Step steps[] = {
        {"lbl_5b", 188, 249, Qt::black},           {"lbl_4b", 208, 193, Qt::black},
        {"lbl_3b", 228, 137, Qt::black},           {"lbl_2b", 248, 81, Qt::black},
        {"lbl_1b", 267, 25, Qt::black},            {"lbl_5f", 185, 246, QColor(0, 0, 255)},
        {"lbl_4f", 205, 190, QColor(0, 128, 128)}, {"lbl_3f", 225, 134, QColor(255, 0, 0)},
        {"lbl_2f", 245, 78, QColor(255, 255, 0)},  {"lbl_1f", 264, 22, QColor(255, 255, 255)},
    };
    for (const Step &s : steps)
        addLabel(s.name, s.left, s.top, QLatin1String(ProductWord), word, s.colour);

    // The positions are made for Arial's metrics; with some other font the title is left out
    // rather than drawn out of place.
    if (!ArialInstalled()) {
        for (QLabel *label : std::as_const(m_titleLabels))
            label->hide();
    }
    for (QLabel *label : std::as_const(m_titleLabels)) {
        // Tells the stepped words, at 185 and further right, from the two big letters at 18 and
        // 22. The label does not grow with its text by itself, hence adjustSize().
        if (label->x() > 150) {
            label->setText(QLatin1String(EditionName) + QLatin1Char(' '));
            label->adjustSize();
        }
    }

    lblCopyright = new QLabel(ResString(1) + QLatin1Char(' ') + ResString(2)
                                  + tr("   Copyright \u00A9 ") + ResString(3)
                                  + tr(" Orvane Technology"),
                              this);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    QFont small(QStringLiteral("MS Sans Serif"));
    small.setPixelSize(15);
    small.setBold(false);
    lblCopyright->setFont(small);
    lblCopyright->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QPalette cp = lblCopyright->palette();
    cp.setColor(QPalette::WindowText, Qt::black);
    lblCopyright->setPalette(cp);
    // placeCopyright() works from the label's size, so the text and font must be final by now.
    lblCopyright->adjustSize();
    lblCopyright->hide();
    placeCopyright();
    lblCopyright->show();
    setWindowState(Qt::WindowMaximized);
}

// The lower right corner of the window as it now is; it follows the maximised size.
void TfrmSetup::placeCopyright()
{
    // Leaves 20 pixels on the right and 7 below: in a window 390 high, a label 18 high goes to y =
    // 365.
    lblCopyright->move(width() - lblCopyright->width() - 20, height() - lblCopyright->height() - 7);
}

// Qt holds back the resize event of a hidden window until it is shown, so lblCopyright already
// exists when this first runs.
void TfrmSetup::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeCopyright();
}

void TfrmSetup::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    FormPaint();
}

void TfrmSetup::FormPaint()
{
    QPainter painter(this);
    // Both rules hang on the label's top edge and so move with it: white 2 pixels above it, black
    // 5 above. In a window 483 wide the white one runs from 10 to 463, the black one from 9 to
    // 464.
    const int t = lblCopyright->y();
    const int w = width();
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(10, t - 2, w - 20, t - 2);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(9, t - 5, w - 19, t - 5);
}

void TfrmSetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for instance after being minimised; the flag keeps a
    // second installation from starting.
    if (m_activated)
        return;
    m_activated = true;
    // After the window is on screen, so the drawing is behind the first box.
    QTimer::singleShot(0, this, &TfrmSetup::FormActivate);
}

void TfrmSetup::FormActivate()
{
    Installer installer(m_prompter, m_drives, m_source);
    installer.setBusyHandler([](bool on) {
        // Override cursors form a stack, so it is emptied before one is pushed. However often
        // busy(true) is called in a row, there is one cursor at most and a single busy(false)
        // clears it.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    });
    installer.run();
    // The override belongs to the whole application and would outlast this window.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Ends the exec() call in RunInstallationMode(), which returns 0 without looking at this
    // value.
    done(installer.exitCode());
}

} // namespace orvane
