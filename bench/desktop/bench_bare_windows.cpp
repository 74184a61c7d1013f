// The floor for the desktop benchmark: one bare top-level window with a plain text
// editor per note file of the given directory, shown until the process is ended.
// With --main a main window comes too, where Ctrl+N makes a new editor window and
// Ctrl+D closes the newest one (the floor of making and deleting a note); closing it
// ends the program at once, the floor of a quit with nothing to save.
#include "notes/NoteFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>
#include <cstdlib>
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
    struct MainWindow : QWidget
    {
        void closeEvent(QCloseEvent *) override { std::_Exit(0); }
    } main;
    if (argc > 2 && QByteArrayView(argv[2]) == "--main") {
        main.setWindowTitle(QStringLiteral("Bare notes"));
        main.resize(300, 200);
        auto *make = new QShortcut(QKeySequence(QStringLiteral("Ctrl+N")), &main);
        QObject::connect(make, &QShortcut::activated, &main, [&windows] {
            auto w = std::make_unique<QWidget>();
            auto *layout = new QVBoxLayout(w.get());
            auto *e = new QPlainTextEdit(w.get());
            layout->addWidget(e);
            w->setWindowTitle(QStringLiteral("..."));
            w->setGeometry(400, 300, 300, 200);
            w->show();
            w->activateWindow();
            e->setFocus();
            windows.push_back(std::move(w));
        });
        auto *remove = new QShortcut(QKeySequence(QStringLiteral("Ctrl+D")), &main);
        QObject::connect(remove, &QShortcut::activated, &main, [&windows] {
            if (!windows.empty())
                windows.pop_back();
        });
        main.show();
    }
    return app.exec();
}
