#include "tools/FontChoice.h"

#include "app/Settings.h"
#include "platform/Look.h"
#include "platform/Prompter.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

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

} // namespace

QFont FontFromSettings(const SettingsRecord &settings)
{
    QFont f(settings.fontName);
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
    dialog.setCurrentFont(initial);
    for (QCheckBox *effect : dialog.findChildren<QCheckBox *>()) {
        effect->setChecked(false);
        if (auto *group = qobject_cast<QGroupBox *>(effect->parentWidget()))
            group->hide();
        effect->hide();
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
                             QStringLiteral("Size must be between %1 and %2.")
                                 .arg(MinFontSize).arg(MaxFontSize));
            ask = *chosen;
            continue;
        }
        settings.fontName = chosen->family().left(MaxFontName);
        settings.fontSize = qint8(size);
        settings.bold = chosen->bold();
        settings.italic = chosen->style() != QFont::StyleNormal;
        return true;
    }
}

} // namespace orvane
