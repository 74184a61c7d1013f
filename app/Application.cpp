#include "app/Application.h"

#include "app/About.h"
#include "app/CommandLine.h"
#include "app/DesktopBus.h"
#include "app/Primer.h"
#include "app/RemoteCommands.h"
#include "alarm/AlarmScanRecord.h"
#include "install/FileUtils.h"
#include "install/Setup.h"
#include "notes/NoteBook.h"
#include "notes/NoteSession.h"
#include "platform/Clock.h"
#include "platform/DriveLayer.h"
#include "platform/FileNames.h"
#include "platform/Log.h"
#include "platform/ProgramPlaces.h"
#include "platform/Prompter.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "shared/ProgramState.h"

#include <QApplication>
#include <QSessionManager>
#include <QWidget>

namespace orvane {

namespace {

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

// What one run is made of, in the order it is put together and the reverse of the
// order it is taken apart.
struct Application::Parts
{
    SystemDriveLayer drives;
    SystemClock clock;
    DialogPrompter prompter;
    NoteBook notes;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<NoteSession> session;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<RemoteCommands> remote;
    std::unique_ptr<DesktopBus> desktopBus;
    TerminationSignals endSignals;
};

Application::Application(QString language) : m_parts(std::make_unique<Parts>()), m_language(std::move(language))
{
}

Application::~Application() = default;

int Application::run()
{
    Parts &p = *m_parts;
    const QString programDir = ProgramDirectory();
    const bool readOnlyMedium = IsCDROMDrive(p.drives, programDir);
    const ProgramPlaces places = ResolveProgramPlaces(programDir, readOnlyMedium);

    // The desktop menu's help item shows only the help file.
    if (IsShowHelpMode(QApplication::arguments()))
        return RunShowHelpMode(places.dataDir, m_language);

    if (!places.beside && !MakeNotesDirectory(places.notesDir))
        qCWarning(lcNotes, "cannot make the notes directory %s", qUtf8Printable(places.notesDir));

    // One running copy per notes directory: a second start, "SETUP" or not, only brings
    // the first forward.
    p.instance = std::make_unique<SingleInstance>(places.notesDir);
    if (!p.instance->tryBecomePrimary()) {
        p.instance->activatePrimary();
        return 0;
    }

    p.state = std::make_unique<ProgramState>(programDir, p.notes, p.clock, p.prompter, p.drives);
    ProgramState &state = *p.state;
    state.dataDir = places.dataDir;
    state.notesDir = places.notesDir;
    state.distributionFiles = &DistributionFileList();
    state.readOnlyMedium = readOnlyMedium;
    state.alarmScanFile = AlarmScanRecord::forNotesDirectory(places.notesDir).file();

    p.session = std::make_unique<NoteSession>(state, UserStateDirectory());
    p.main = std::make_unique<TfrmMain>(state, *p.session);
    TfrmMain &main = *p.main;
    int installerResult = 0;
    QObject::connect(&main, &TfrmMain::installationRequested, &main, [&installerResult, &programDir] {
        installerResult = RunInstallationMode(programDir);
    });
    p.prompter.setParent(&main);
    // Until start-up has finished, a request to end is kept and carried out right after it:
    // closing then would let start-up go on into a program that no longer ends. No one is
    // there to answer start-up's boxes: the open one is closed as Enter would close it, and
    // start-up goes on without asking.
    bool started = false;
    bool endRequested = false;
    auto requestEnd = [&main, &started, &endRequested, &p] {
        if (started) {
            main.close();
        } else {
            endRequested = true;
            p.prompter.stopAsking();
        }
    };
    QObject::connect(p.instance.get(), &SingleInstance::activationRequested, &main, [&main, &started] {
        if (started)
            main.activateFromSecondStart();
        else
            BringOpenDialogForward();
    });

    // Commands of later starts and of the desktop wait until start-up has finished.
    p.remote = std::make_unique<RemoteCommands>(main);
    QObject::connect(p.instance.get(), &SingleInstance::requestReceived, &main,
                     [&p](std::shared_ptr<InstanceCall> call) { p.remote->receive(std::move(call)); });
    p.desktopBus = std::make_unique<DesktopBus>(main, *p.remote);

    QObject::connect(&p.endSignals, &TerminationSignals::terminationRequested, &main,
                     [requestEnd](int) { requestEnd(); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &main,
                     [requestEnd](QSessionManager &) { requestEnd(); }, Qt::DirectConnection);

    if (!main.FormCreate(QApplication::arguments()))
        return installerResult;
    started = true;
    if (endRequested) {
        main.FormCloseQuery();
        return 0;
    }
    main.show();
    p.remote->startupFinished();
    p.desktopBus->publish();
    const int rc = QApplication::exec();
    if (!main.hasShutDown())
        main.FormCloseQuery();
    p.session->endThreads();
    p.instance->release();
    return rc;
}

} // namespace orvane
