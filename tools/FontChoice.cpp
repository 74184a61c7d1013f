#include "tools/FontChoice.h"

#include "shared/Settings.h"
#include "platform/Look.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <initializer_list>

namespace orvane {

namespace {

// Each label of the dialog names one control only; the edit and the list of its column
// go by that label, so a screen reader reads "Font", "Font style" and "Size" at both.
void NameFontFields(QFontDialog *dialog)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
    if (!grid)
        return;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        const int at = grid->indexOf(label);
        if (at < 0 || !label->buddy())
            continue;
        int row, column, rows, columns;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        const QString name = QString(label->text()).remove(u'&');
        for (int r = 0; r < grid->rowCount(); ++r) {
            QLayoutItem *item = grid->itemAtPosition(r, column);
            QWidget *w = item ? item->widget() : nullptr;
            if (w && w != label && w->accessibleName().isEmpty()
                && (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractItemView *>(w)))
                w->setAccessibleName(name);
        }
    }
}

struct ClassicFamily
{
    const char *name;
    // Same widths, so text keeps its line breaks; the first installed one wins.
    std::initializer_list<const char *> metricCompatible;
    // The font system's generic family for its kind, when none of those is installed.
    const char *kind;
};

const ClassicFamily kClassicFamilies[] = {
    {"Arial", {"Liberation Sans", "Arimo"}, "sans-serif"},
    {"Helvetica", {"Liberation Sans", "Arimo", "Nimbus Sans"}, "sans-serif"},
    {"Times New Roman", {"Liberation Serif", "Tinos"}, "serif"},
    {"Times", {"Liberation Serif", "Tinos", "Nimbus Roman"}, "serif"},
    {"Courier New", {"Liberation Mono", "Cousine"}, "monospace"},
    {"Courier", {"Liberation Mono", "Cousine", "Nimbus Mono PS"}, "monospace"},
    {"MS Sans Serif", {}, "sans-serif"},
    {"Microsoft Sans Serif", {}, "sans-serif"},
    {"MS Shell Dlg", {}, "sans-serif"},
    {"Helv", {}, "sans-serif"},
    {"System", {}, "sans-serif"},
    {"Small Fonts", {}, "sans-serif"},
    {"MS Serif", {}, "serif"},
    {"Tms Rmn", {}, "serif"},
    {"Roman", {}, "serif"},
    {"Terminal", {}, "monospace"},
    {"Fixedsys", {}, "monospace"},
};

bool Installed(const QString &family)
{
    return QFontDatabase::hasFamily(family);
}

// What the font system actually draws for a family name.
QString MatchedFamily(const QString &family)
{
    QFont f(family);
    return QFontInfo(f).family();
}

// The dialog picks its style by name, and the names differ from family to family ("Book",
// "Regular", "Oblique" ...): name the family's own style with the font's weight and slant,
// the plainest one (not "Condensed Bold") when several have them.
QFont WithStyleName(QFont font)
{
    const QString family = font.family();
    const bool italic = font.style() != QFont::StyleNormal;
    const QFont::Weight weight = font.bold() ? QFont::Bold : QFont::Normal;
    QString best;
    for (const QString &style : QFontDatabase::styles(family)) {
        if (QFontDatabase::weight(family, style) != weight || QFontDatabase::italic(family, style) != italic)
            continue;
        if (best.isEmpty() || style.size() < best.size())
            best = style;
    }
    if (!best.isEmpty())
        font.setStyleName(best);
    return font;
}

} // namespace

QString InstalledFamily(const QString &storedName)
{
    if (storedName.isEmpty() || Installed(storedName))
        return storedName;
    for (const ClassicFamily &classic : kClassicFamilies) {
        if (storedName.compare(QLatin1String(classic.name), Qt::CaseInsensitive) != 0)
            continue;
        for (const char *candidate : classic.metricCompatible) {
            const QString family = QString::fromLatin1(candidate);
            if (Installed(family))
                return family;
        }
        return MatchedFamily(QString::fromLatin1(classic.kind));
    }
    return MatchedFamily(storedName);
}

QFont FontFromSettings(const SettingsRecord &settings)
{
    QFont f(InstalledFamily(settings.fontName));
    f.setPointSize(std::max(1, int(settings.fontSize)));
    f.setBold(settings.bold);
    f.setItalic(settings.italic);
    return f;
}

std::optional<QFont> FontDialogAsker::ask(const QFont &initial)
{
    QFontDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("dlgFont"));
    // Our own dialog, so the look and the missing effects are the same everywhere.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setCurrentFont(WithStyleName(initial));
    for (QCheckBox *effect : dialog.findChildren<QCheckBox *>()) {
        effect->setChecked(false);
        if (auto *group = qobject_cast<QGroupBox *>(effect->parentWidget())) {
            // The sample shares the effects' row: keep the row's height, or the
            // sample has none left to show its text in.
            QSizePolicy keep = group->sizePolicy();
            keep.setRetainSizeWhenHidden(true);
            group->setSizePolicy(keep);
            group->hide();
        }
        effect->hide();
    }
    // Room for a sample in the largest size the command accepts.
    if (auto *sample = dialog.findChild<QLineEdit *>(QStringLiteral("qt_fontDialog_sampleEdit"))) {
        QFont largest = initial;
        largest.setPointSize(MaxFontSize);
        sample->setMinimumHeight(QFontMetrics(largest).height() + 8);
    }
    NameFontFields(&dialog);
    ApplyLook(&dialog, m_style3D);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

bool mnuFontClick(SettingsRecord &settings, FontAsker &asker, Prompter &prompter)
{
    QFont ask = FontFromSettings(settings);
    for (;;) {
        const std::optional<QFont> chosen = asker.ask(ask);
        if (!chosen)
            return false;
        const double points = chosen->pointSizeF() > 0 ? chosen->pointSizeF()
                                                       : QFontInfo(*chosen).pointSizeF();
        const int size = int(std::lround(points));
        if (size < MinFontSize || size > MaxFontSize) {
            prompter.message(MessageKind::Warning,
                             QCoreApplication::translate("orvane::FontChoice", "Size must be between %1 and %2.")
                                 .arg(MinFontSize).arg(MaxFontSize));
            ask = *chosen;
            continue;
        }
        // The face the notes show for the stored name keeps that name: a classic name
        // stays as it is stored, and the file does not change when nothing was changed.
        const QString family = chosen->family();
        if (family.compare(InstalledFamily(settings.fontName), Qt::CaseInsensitive) != 0)
            settings.fontName = family.left(MaxFontName);
        settings.fontSize = qint8(size);
        settings.bold = chosen->bold();
        settings.italic = chosen->style() != QFont::StyleNormal;
        return true;
    }
}

} // namespace orvane
