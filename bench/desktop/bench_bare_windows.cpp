// The floor for the desktop benchmark: one bare top-level window with a plain text
// editor per note file of the given directory, shown until the process is ended.
#include "notes/NoteFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <memory>
#include <vector>

using namespace orvane;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]) + u'/';
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int n = 1; n <= 100; ++n) {
        QFile f(dir + NoteFileName(n));
        if (!f.open(QIODevice::ReadOnly))
            break;
        const NoteParse p = ParseNoteFile(f.readAll(), DateTime());
        if (!p.ok)
            return 1;
        auto w = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(w.get());
        auto *e = new QPlainTextEdit(w.get());
        layout->addWidget(e);
        e->setPlainText(p.note.text);
        w->setWindowTitle(p.note.text.section(u'\n', 0, 0));
        w->setGeometry(p.note.bounds);
        w->show();
        windows.push_back(std::move(w));
    }
    return app.exec();
}
