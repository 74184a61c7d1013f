#include "app/About.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/RemoteCaller.h"
#include "app/LayoutProbe.h"
#include "platform/Accessibility.h"
#include "platform/CursorBlink.h"
#include "translations/Translations.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// Note positions only hold where the program places its own windows: on a
// Wayland session that also offers X11, run on X11.
void preferX11()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace orvane;
    // Answered before the toolkit starts: no display, no window, no running-copy check.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const CommandRequest request = ParseCommandLine(arguments);
        switch (request.action) {
        case CommandAction::PrintUsage:
            std::fputs(UsageText(request.program).toLocal8Bit().constData(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandAction::PrintVersion:
            std::fputs(VersionText().toLocal8Bit().constData(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandAction::BadOption:
            std::fputs(BadOptionText(request).toLocal8Bit().constData(), stderr);
            return UsageErrorExit;
        case CommandAction::Remote:
            return RunRemoteCommand(request, argc, argv);
        default:
            break;
        }
    }
    preferX11();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane Notes"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.orvane.Notes"));
    QApplication::setQuitOnLastWindowClosed(false);
    LayoutProbe::installFromEnvironment(&app);
    // Before any window is built: every text is translated as it is made.
    ProgramTranslations translations;
    const QString language = translations.install();
    AccessibilityWatcher accessibility;
    CursorBlinkRest cursorBlink;
    BuildAboutTable();

    Application program(language);
    const int rc = program.run();
#ifndef __SANITIZE_ADDRESS__
    // Everything is on the disk or in the journal, and our threads have ended: the
    // windows and their documents go with the process, not taken apart one by one
    // first, which would cost the quit more than the save. (The address sanitizer's
    // build takes them apart, for its leak check.)
    std::fflush(nullptr);
    std::_Exit(rc);
#endif
    return rc;
}
