// Writes the icon files of an installed program from the picture the program itself
// paints: one PNG per size of the hicolor theme and the scalable SVG.
//   orvane_icon_files <output dir> <icon name> <size>...

#include "shared/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

// Checks the arguments, saves one PNG per requested size, then paints the picture once more as a
// vector drawing into an SVG. Sizes are checked one by one inside the loop, so a bad one ends the
// run after the files for earlier sizes were written. Exit code 2 stands for wrong arguments, 1
// for an output that could not be made.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 4) {
        std::fputs("usage: orvane_icon_files <output dir> <icon name> <size>...\n", stderr);
        return 2;
    }
    const QString out = args.at(1);
    const QString name = args.at(2);
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", qPrintable(args.at(i)));
            return 2;
        }
        // Both places marked %2 are filled by the one size: 48 gives 48x48/apps.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(dir) || !orvane::ProgramPicture(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }

    const QString dir = out + QStringLiteral("/scalable/apps");
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".svg");
    if (!QDir().mkpath(dir))
        return 1;
    QSvgGenerator svg;
    svg.setFileName(file);
    svg.setSize(QSize(32, 32));
    // Equal to the size, so painter coordinates enter the file unscaled.
    svg.setViewBox(QRect(0, 0, 32, 32));
    svg.setTitle(QStringLiteral("Orvane Notes"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    orvane::PaintProgramPicture(painter);
    // Finishes the SVG document while the generator still exists.
    painter.end();
    return 0;
}
