#include "app/About.h"

#include "shared/Pictures.h"
#include "shared/StringResources.h"
#include "platform/Look.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <qdrawutil.h>

namespace orvane {

namespace {

// The characters the about texts are made of, and the step that scatters them over
// the table, so that the stored codes do not read as text.
const char kAboutCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ().,@-:/'&+#";
// Must share no factor with the number of characters, 75, or some characters would land in the
// table more than once and others not at all.
constexpr int kScatterStep = 41;
constexpr int kScatterOffset = 17;
// Lies beyond the 75 table entries, so it cannot mean a character as well.
constexpr int kLineBreakCode = 99;
constexpr int kMaxAboutText = 255;

// Filled by BuildAboutTable and read by DecodeAboutText. While it is empty no code finds a
// character, and just the line breaks survive decoding.
QString g_aboutTable;

// Copyright line before and after the year, the rights line, the names of the ways to
// reach the maker, and the maker's numbers and addresses. The rights line and the
// names are translated: a translation holds them encoded the same way.
const char *const kEncodedTexts[5] = {
    "6028396361371526084556466745",
    "454261302417684522684626172870281563",
    //: The rights line, encoded: two digits per character, the index into the about
    //: text table (see BuildAboutTable), 99 for a line break.
    QT_TRANSLATE_NOOP("orvane::TfrmAbout", "3870704561371526087245616872686130685703"),
    //: The names of the telephone, fax, e-mail and postal address lines, one a line,
    //: encoded as the rights line is.
    QT_TRANSLATE_NOOP("orvane::TfrmAbout", "2268706839262817684799182452479907360624377047992024377047"),
    "564301106745656565361021543299564301106745656565361021544399721939392861082528613024176803"
    "6852240639706899492852455454211214452024397068451824707072",
};

QString AboutText(int index)
{
    return DecodeAboutText(QCoreApplication::translate("orvane::TfrmAbout", kEncodedTexts[index]));
}

// The silver panel: a border of 4 pixels, then a lowered bevel of 2.
class AboutPanel : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(192, 192, 192));
        const QRect bevel = rect().adjusted(4, 4, -4, -4);
        qDrawShadePanel(&p, bevel, palette(), true, 2);
    }
};

} // namespace

// Works from constants alone, so calling it again gives the same table.
void BuildAboutTable()
{
    const QString characters = QString::fromLatin1(kAboutCharacters);
    const int n = characters.size();
    QString table(n, QChar());
    // Entry 0 takes character 17, entry 1 character 58, entry 2 character 99 % 75 = 24. Changing
    // the characters, the step or the offset changes what the stored codes mean, so the texts
    // would have to be encoded again.
    for (int i = 0; i < n; ++i)
        table[i] = characters.at((i * kScatterStep + kScatterOffset) % n);
    g_aboutTable = table;
}

// Two digits make one code, and a single digit left at the end is ignored. A pair with a non-digit
// in it is skipped as a whole, and so is a code from 75 to 98, so bad input shortens the text
// instead of failing.
QString DecodeAboutText(const QString &encoded)
{
    QString result;
    const int codes = encoded.size() / 2;
    for (int i = 0; i < codes && result.size() < kMaxAboutText; ++i) {
        const QChar high = encoded.at(i * 2);
        const QChar low = encoded.at(i * 2 + 1);
        if (high < QLatin1Char('0') || high > QLatin1Char('9') || low < QLatin1Char('0') || low > QLatin1Char('9'))
            continue;
        const int code = (high.unicode() - '0') * 10 + (low.unicode() - '0');
        if (code == kLineBreakCode)
            result += QLatin1Char('\n');
        else if (code < g_aboutTable.size())
            result += g_aboutTable.at(code);
    }
    return result.left(kMaxAboutText);
}

TfrmAbout::TfrmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Never shown on the borderless window; a screen reader reads it as the window's name.
    setWindowTitle(tr("About Orvane Notes"));
    setFixedSize(468, 384);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setBold(true);
    font.setPixelSize(15);
    setFont(font);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Light, Qt::white);
    white.setColor(QPalette::Dark, QColor(128, 128, 128));
    white.setColor(QPalette::Mid, QColor(160, 160, 160));
    setPalette(white);
    setAutoFillBackground(true);

    panAll = new AboutPanel(this);
    panAll->setObjectName(QStringLiteral("panAll"));
    panAll->setGeometry(0, 0, 468, 384);
    panAll->setProperty(kLookKeepsFrame, true);

    // Covers the inside of the panel, 6 pixels in for the border of 4 and the bevel of 2: 468 - 12
    // = 456 wide and 384 - 12 = 372 high. Made before the other children of the panel, so they lie
    // above it.
    lblAll = new QLabel(panAll);
    lblAll->setObjectName(QStringLiteral("lblAll"));
    lblAll->setGeometry(6, 6, 456, 372);
    lblAll->setBackgroundRole(QPalette::Window);
    lblAll->setAutoFillBackground(true);

    imgOrvane = new QLabel(panAll);
    imgOrvane->setObjectName(QStringLiteral("imgOrvane"));
    imgOrvane->setGeometry(14, 26, 176, 50);
    imgOrvane->setPixmap(OrvaneLogo());
    imgOrvane->setAccessibleName(tr("Orvane Technology logo"));

    shpLine = new QFrame(panAll);
    shpLine->setObjectName(QStringLiteral("shpLine"));
    shpLine->setGeometry(18, 69, 434, 1);
    shpLine->setProperty(kLookKeepsFrame, true);
    QPalette red = shpLine->palette();
    red.setColor(QPalette::Window, Qt::red);
    shpLine->setPalette(red);
    // Its own role: a look that changes the window's role must not take the red away.
    shpLine->setBackgroundRole(QPalette::Window);
    shpLine->setAutoFillBackground(true);

    imgAppIcon = new QWidget(panAll);
    imgAppIcon->setObjectName(QStringLiteral("imgAppIcon"));
    imgAppIcon->setGeometry(16, 74, 65, 59);
    // A plain widget draws no picture of its own; eventFilter steps in when its paint event comes.
    imgAppIcon->installEventFilter(this);
    imgAppIcon->setAccessibleName(tr("Orvane Notes icon"));

    auto makeLabel = [this](const char *name, const QRect &geometry, Qt::Alignment alignment) {
        auto *label = new QLabel(panAll);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(geometry);
        label->setAlignment(alignment | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TranslucentBackground);
        return label;
    };
    lblCopyRight = makeLabel("lblCopyRight", QRect(-1, 78, 469, 88), Qt::AlignHCenter);
    QFont big = font;
    big.setPixelSize(18);
    lblCopyRight->setFont(big);
    lblSupport_1 = makeLabel("lblSupport_1", QRect(0, 155, 235, 87), Qt::AlignRight);
    lblSupport_2 = makeLabel("lblSupport_2", QRect(239, 155, 229, 87), Qt::AlignLeft);

    btnClose = new QPushButton(QIcon(DonePicture()), tr("&Done"), panAll);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(324, 27, 126, 36);
    btnClose->setIconSize(QSize(24, 24));
    btnClose->setToolTip(tr("Click to close this window."));
    btnClose->setDefault(true);
    btnClose->setAutoDefault(true);
    QPalette buttonPalette = QApplication::palette(btnClose);
    btnClose->setPalette(buttonPalette);
    connect(btnClose, &QPushButton::clicked, this, &TfrmAbout::btnCloseClick);

    FormCreate();
}

void TfrmAbout::FormCreate()
{
    const QString title = tr("%1 Pro - Version %2").arg(ResString(1), ResString(2)) + QLatin1Char('\n');
    // Texts 0 and 1 enclose the year, which comes from the string resources and can change without
    // encoding the texts again.
    const QString years = AboutText(0) + ResString(3) + AboutText(1) + QLatin1Char('\n') + AboutText(2);
    lblCopyRight->setText(title + years);
    lblSupport_1->setText(AboutText(3));
    lblSupport_2->setText(AboutText(4));
}

void TfrmAbout::showNotesDirectory(const QString &dir)
{
    // The label is made on the first call; later calls replace its text. A child made under a
    // visible window starts hidden, so the first call belongs before the window is shown.
    if (!lblNotesDir) {
        lblNotesDir = new QLabel(panAll);
        lblNotesDir->setObjectName(QStringLiteral("lblNotesDir"));
        lblNotesDir->setGeometry(24, 262, 420, 100);
        lblNotesDir->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        lblNotesDir->setTextFormat(Qt::PlainText);
        lblNotesDir->setWordWrap(true);
        lblNotesDir->setAttribute(Qt::WA_TranslucentBackground);
        QFont plain = font();
        plain.setBold(false);
        plain.setPixelSize(13);
        lblNotesDir->setFont(plain);
    }
    QString shown = QDir::toNativeSeparators(dir);
    // The length test keeps a root path of a single slash from becoming empty.
    if (shown.size() > 1 && shown.endsWith(QLatin1Char('/')))
        shown.chop(1);
    // A long path breaks anywhere rather than running out of the window.
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    lblNotesDir->setText(tr("Your notes are kept in\n%1").arg(shown));
    // Built from dir again, so a screen reader gets the path without the zero-width spaces put in
    // for line breaking.
    lblNotesDir->setAccessibleName(tr("Your notes are kept in %1").arg(QDir::toNativeSeparators(dir)));
}

void TfrmAbout::btnCloseClick()
{
    // accept may send a close event, which closeEvent refuses on a modal window unless this flag
    // is set. It is cleared afterwards so that the next showing is guarded again.
    m_closeAllowed = true;
    accept();
    m_closeAllowed = false;
}

void TfrmAbout::imgAppIconPaint()
{
    // Qt allows painting on a widget just during its paint event, so this has to be called from
    // eventFilter and not directly.
    QPainter p(imgAppIcon);
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull())
        icon = ProgramIcon();
    p.drawPixmap(0, 0, icon.pixmap(32, 32));
}

bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgAppIcon && event->type() == QEvent::Paint) {
        imgAppIconPaint();
        // Returning true ends the event here, so the widget's own paint handler does not run.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Subtracting the window's own centre turns the screen's centre into a top left corner. On an
    // area of 1920 x 1040 at the origin that is (959 - 233, 519 - 191) = (726, 328).
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TfrmAbout::keyPressEvent(QKeyEvent *event)
{
    // No cancel button: Esc leaves the window open.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would reject the dialog on Esc. Other keys go on to it, so Enter still presses
        // Done.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAbout::closeEvent(QCloseEvent *event)
{
    // Shown from the menu there is no system menu: only Done closes it. As the splash
    // window (not modal) start-up closes it.
    if (isModal() && !m_closeAllowed) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace orvane
