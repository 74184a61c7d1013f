#include "app/About.h"
#include "app/CommandLine.h"
#include "app/DesktopBus.h"
#include "app/RemoteCaller.h"
#include "app/RemoteCommands.h"
#include "app/LayoutProbe.h"
#include "app/Primer.h"
#include "alarm/AlarmScanRecord.h"
#include "shared/ProgramState.h"
#include "install/FileUtils.h"
#include "install/Setup.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/CursorBlink.h"
#include "platform/DriveLayer.h"
#include "platform/FileNames.h"
#include "platform/Log.h"
#include "platform/ProgramPlaces.h"
#include "platform/Prompter.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "translations/Translations.h"

#include <QApplication>
#include <QSessionManager>
#include <QWidget>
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

void BringForward(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

// Before start-up has finished (the installer, a message box of the loader) the main
// window is not ready to be shown: a second start brings forward what is open.
void BringOpenDialogForward()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (QWidget *owner = modal->parentWidget())
        BringForward(owner->window());
    BringForward(modal);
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

    SystemDriveLayer drives;
    const QString programDir = ProgramDirectory();
    const bool readOnlyMedium = IsCDROMDrive(drives, programDir);
    const ProgramPlaces places = ResolveProgramPlaces(programDir, readOnlyMedium);

    // The desktop menu's help item shows only the help file.
    if (IsShowHelpMode(QApplication::arguments()))
        return RunShowHelpMode(places.dataDir, language);

    if (!places.beside && !MakeNotesDirectory(places.notesDir))
        qCWarning(lcNotes, "cannot make the notes directory %s", qUtf8Printable(places.notesDir));

    // One running copy per notes directory: a second start, "SETUP" or not, only brings
    // the first forward.
    SingleInstance instance(places.notesDir);
    if (!instance.tryBecomePrimary()) {
        instance.activatePrimary();
        return 0;
    }

    SystemClock clock;
    DialogPrompter prompter;
    NoteBook notes;
    ProgramState state(programDir, notes, clock, prompter, drives);
    state.dataDir = places.dataDir;
    state.notesDir = places.notesDir;
    state.distributionFiles = &DistributionFileList();
    state.readOnlyMedium = readOnlyMedium;
    state.alarmScanFile = AlarmScanRecord::forNotesDirectory(places.notesDir).file();

    TfrmMain main(state);
    int installerResult = 0;
    QObject::connect(&main, &TfrmMain::installationRequested, &main, [&installerResult, &programDir] {
        installerResult = RunInstallationMode(programDir);
    });
    prompter.setParent(&main);
    // Until start-up has finished, a request to end is kept and carried out right after it:
    // closing then would let start-up go on into a program that no longer ends. No one is
    // there to answer start-up's boxes: the open one is closed as Enter would close it, and
    // start-up goes on without asking.
    bool started = false;
    bool endRequested = false;
    auto requestEnd = [&main, &started, &endRequested, &prompter] {
        if (started) {
            main.close();
        } else {
            endRequested = true;
            prompter.stopAsking();
        }
    };
    QObject::connect(&instance, &SingleInstance::activationRequested, &main, [&main, &started] {
        if (started)
            main.activateFromSecondStart();
        else
            BringOpenDialogForward();
    });

    // Commands of later starts and of the desktop wait until start-up has finished.
    RemoteCommands remote(main);
    QObject::connect(&instance, &SingleInstance::requestReceived, &main,
                     [&remote](std::shared_ptr<InstanceCall> call) { remote.receive(std::move(call)); });
    DesktopBus desktopBus(main, remote);

    TerminationSignals signals_;
    QObject::connect(&signals_, &TerminationSignals::terminationRequested, &main,
                     [requestEnd](int) { requestEnd(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &main,
                     [requestEnd](QSessionManager &) { requestEnd(); }, Qt::DirectConnection);

    if (!main.FormCreate(QApplication::arguments()))
        return installerResult;
    started = true;
    if (endRequested) {
        main.FormCloseQuery();
        return 0;
    }
    main.show();
    remote.startupFinished();
    desktopBus.publish();
    const int rc = app.exec();
    if (!main.hasShutDown())
        main.FormCloseQuery();
#ifndef __SANITIZE_ADDRESS__
    // Everything is on the disk or in the journal, and our threads have ended: the
    // windows and their documents go with the process, not taken apart one by one
    // first, which would cost the quit more than the save. (The address sanitizer's
    // build takes them apart, for its leak check.)
    main.endThreads();
    instance.release();
    std::fflush(nullptr);
    std::_Exit(rc == 0 ? 0 : rc);
#endif
    return rc == 0 ? 0 : rc;
}
