#include "app/RemoteCaller.h"

#include "app/CommandLine.h"
#include "app/RemoteCommands.h"
#include "install/FileUtils.h"
#include "notes/Note.h"
#include "notes/NoteFile.h"
#include "platform/DriveLayer.h"
#include "platform/FileNames.h"
#include "platform/ProgramPlaces.h"
#include "platform/SingleInstance.h"
#include "shared/NoteText.h"
#include "translations/Translations.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane {

namespace {

// More than any note holds in any encoding; what is longer is refused unread.
constexpr qsizetype InputLimit = 1024 * 1024;
// The started program takes its usual start-up, a message box of the loader perhaps,
// before it answers.
constexpr int StartWaitMs = 30000;
constexpr int AnswerWaitMs = 60000;

void Print(FILE *stream, const QString &text)
{
    if (text.isEmpty())
        return;
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int Fail(const QString &message)
{
    Print(stderr, message + u'\n');
    return 1;
}

// Standard input up to InputLimit bytes and one more; nothing when it cannot be read.
std::optional<QByteArray> ReadInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes;
    while (bytes.size() <= InputLimit) {
        const QByteArray chunk = in.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// The program as it is started anew: a session of its own, its standard streams on
// /dev/null (a caller reading our output until its end would otherwise wait for the
// program to quit). The process id, or -1.
pid_t StartProgram(const QString &program)
{
    const QByteArray path = QFile::encodeName(program);
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (null > 2)
            ::close(null);
    }
    char *const argv[] = {const_cast<char *>(path.constData()), nullptr};
    ::execv(path.constData(), argv);
    ::_exit(127);
}

} // namespace

int RunRemoteCommand(const CommandRequest &request, int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProgramTranslations translations;
    translations.install();

    InstanceRequest call{RemoteVerbWord(request.verb), request.text};
    if (request.textFromInput) {
        const std::optional<QByteArray> input = ReadInput();
        if (!input)
            return Fail(QCoreApplication::translate("orvane::RemoteCommands", "Standard input could not be read."));
        if (input->size() > InputLimit)
            return Fail(TextTooLongMessage(-1));
        call.text = ReadTextLines(*input, EndOfTextBytes::Drop).join(u'\n');
    }
    // Refused before anything starts: nothing is cut to fit.
    if (request.verb == RemoteVerb::NewNote) {
        const qsizetype length = TextForNote(call.text).size();
        if (length > NoteTextLimit)
            return Fail(TextTooLongMessage(length));
    }

    SystemDriveLayer drives;
    const QString programDir = ProgramDirectory();
    const ProgramPlaces places = ResolveProgramPlaces(programDir, IsCDROMDrive(drives, programDir));
    SingleInstance instance(places.notesDir);
    InstanceReply reply;
    SingleInstance::CallOutcome outcome = instance.callPrimary(call, AnswerWaitMs, &reply);
    if (outcome == SingleInstance::CallOutcome::NotRunning) {
        const pid_t started = StartProgram(QCoreApplication::applicationFilePath());
        bool startedEnded = started < 0;
        const QDeadlineTimer deadline(StartWaitMs);
        QDeadlineTimer afterEnd(QDeadlineTimer::Forever);
        // It listens soon after it starts; one started beside it by another call may
        // have won instead, and then ours ends at once.
        while (outcome == SingleInstance::CallOutcome::NotRunning && !deadline.hasExpired()
               && !afterEnd.hasExpired()) {
            QThread::msleep(50);
            if (!startedEnded && ::waitpid(started, nullptr, WNOHANG) == started) {
                startedEnded = true;
                afterEnd = QDeadlineTimer(2000);
            }
            outcome = instance.callPrimary(call, AnswerWaitMs, &reply);
        }
        if (outcome == SingleInstance::CallOutcome::NotRunning)
            return Fail(QCoreApplication::translate("orvane::RemoteCommands", "Orvane Notes could not be started."));
    }
    if (outcome == SingleInstance::CallOutcome::NoAnswer)
        return Fail(QCoreApplication::translate("orvane::RemoteCommands", "Orvane Notes did not answer."));
    Print(stdout, reply.output);
    Print(stderr, reply.error);
    return reply.exitStatus;
}

} // namespace orvane
