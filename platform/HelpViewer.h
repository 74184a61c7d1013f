#pragma once

#include <QMainWindow>
#include <QString>

class QTextBrowser;

namespace orvane {

// The help file in dir for a reader of language ("de", "pt_BR"): JOTPAD_DE.HLP (then
// JOTPAD_PT_BR.HLP, JOTPAD_PT.HLP), in any letter case, where it is there; else the
// English JOTPAD.HLP.
QString HelpFileFor(const QString &dir, const QString &language);

// Stands in for the old help program: a window showing the program's help file
// (an HTML file) at a topic. Topics are named by context string or number
// ("HLP_MAIN", "10", "20") and are anchors in the file. A main window, so a screen
// reader meets it as a frame named by its caption; Esc closes it.
class HelpViewer : public QMainWindow
{
    Q_OBJECT
public:
    explicit HelpViewer(QWidget *parent = nullptr);
    // False when the file cannot be read.
    bool showTopic(const QString &helpFile, const QString &context);
    // Closes the viewer, as at the end of the program.
    void quit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitToScreen();

    QTextBrowser *m_browser = nullptr;
    bool m_fitted = false;
};

} // namespace orvane
