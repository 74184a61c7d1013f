#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;

namespace orvane {

class DriveLayer;
class Prompter;

// Shows the installer window, runs the installation and returns the exit code
// the program ends with. sourceDir is the directory of the running program.
int RunInstallationMode(const QString &sourceDir);

// The help file alone (the command line's help mode), in the program's language ("de";
// empty for English) where that help is there; programDir ends with "/". Ends with 0
// when the viewer is closed.
int RunShowHelpMode(const QString &programDir, const QString &language = QString());

// True when "Arial" or a metric-compatible substitute offered for it is installed.
bool ArialInstalled();

// The installer's full-screen window with its title drawing. Activating it the
// first time runs the installation flow; when the flow ends the window closes.
class TfrmSetup : public QDialog
{
    Q_OBJECT
public:
    TfrmSetup(Prompter &prompter, const DriveLayer &drives, QString sourceDir,
              QWidget *parent = nullptr);

    QLabel *lblCopyright = nullptr;
    QList<QLabel *> titleLabels() const { return m_titleLabels; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void FormPaint();
    void FormActivate();
    void placeCopyright();
    QLabel *addLabel(const char *name, int left, int top, const QString &caption,
                     const QFont &font, const QColor &colour);

    Prompter &m_prompter;
    const DriveLayer &m_drives;
    QString m_source;
    QList<QLabel *> m_titleLabels;
    bool m_activated = false;
};

} // namespace orvane
