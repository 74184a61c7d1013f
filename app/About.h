#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QFrame;
class QWidget;

namespace orvane {

// Builds the table of characters the encoded about texts index; once at start.
void BuildAboutTable();
// Two-digit decimal codes into text: one reserved code is a line break, the rest
// index the about table. Cut to 255 characters.
QString DecodeAboutText(const QString &encoded);

class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    // Says under the texts where the user's notes are kept.
    void showNotesDirectory(const QString &dir);

    QFrame *panAll = nullptr;
    QLabel *lblAll = nullptr;
    QLabel *imgOrvane = nullptr;
    QFrame *shpLine = nullptr;
    QWidget *imgAppIcon = nullptr;
    QLabel *lblCopyRight = nullptr;
    QLabel *lblSupport_1 = nullptr;
    QLabel *lblSupport_2 = nullptr;
    QLabel *lblNotesDir = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void btnCloseClick();
    void imgAppIconPaint();

    bool m_closeAllowed = false;
};

} // namespace orvane
