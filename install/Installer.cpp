/*
 * Leads the user through an installation in message boxes and one input box. run() asks for a
 * directory until validate() accepts an entry or the user confirms the cancel; then the files are
 * copied and the desktop menu is made. validate() leaves its findings in m_target and m_update,
 * which the copying steps read, so it has to come before them. A file that is missing or cannot be
 * copied is reported and the work goes on with the next one.
 */
#include "install/Installer.h"

#include "install/FileUtils.h"
#include "platform/DriveLayer.h"
#include "platform/FileNames.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvane {

namespace {

QString MissingFileText(const QString &path)
{
    return QCoreApplication::translate("orvane::Installer", "Could not find the file\n\"%1\"\nYou may encounter errors running this program.")
        .arg(path);
}

QString FailedCopyText(const QString &path)
{
    return QCoreApplication::translate("orvane::Installer", "Could not copy the file\n\"%1\"\nYou may encounter errors running this program.")
        .arg(path);
}

QString caption()
{
    return QLatin1String(FullProductName);
}

// canonicalFilePath() resolves links and dots but is empty for a path that does not exist; the
// cleaned path then stands in, so two missing paths never compare equal merely because both came
// back empty.
QString Canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(path) : c;
}

// Copies src over the entry of that name in dir, whatever its letter case.
bool CopyInto(const QString &src, const QString &dir, const QString &name, QString *dest = nullptr)
{
    // dest is filled in before the copy is tried, so copyReporting() can name the file even when
    // the copy fails.
    const QString target = ResolveCaseBlind(dir + QLatin1Char('/'), name);
    if (dest)
        *dest = target;
    return CopyFileTo(src, target);
}

} // namespace

Installer::Installer(Prompter &prompter, const DriveLayer &drives, QString sourceDir)
    : m_prompter(prompter), m_drives(drives), m_source(std::move(sourceDir)),
      m_home(QDir::homePath()), m_menuPaths(DesktopMenuPaths::fromEnvironment())
{
    // The size test keeps a lone "/" from becoming empty: "/opt/jot//" turns into "/opt/jot",
    // while "/" stays.
    while (m_source.size() > 1 && m_source.endsWith(QLatin1Char('/')))
        m_source.chop(1);
    m_sources = DistributionSourceDirs(m_source);
}

// The handler is optional: without one the conversation runs the same, just with no hourglass.
void Installer::busy(bool on)
{
    if (m_busy)
        m_busy(on);
}

// Each message box or input box is preceded by busy(false), so the user never has to answer under
// the hourglass; TfrmSetup's window already has it on when this starts.
Installer::Outcome Installer::run()
{
    const QString full = QLatin1String(FullProductName);
    busy(false);
    m_prompter.message(MessageKind::Information,
                       QCoreApplication::translate("orvane::Installer", "Before you begin:\n\n") + full
                           + QCoreApplication::translate("orvane::Installer", " does NOT alter any of your Windows INI-files.\n"
                                            "If, at any time, you decide to remove this application "
                                            "simply delete all files in its directory.\n\n"
                                            "Thank you for your support.\n\n"
                                            "Orvane Technology"),
                       MessageButtons::Ok, caption());
    const QString prompt = QCoreApplication::translate("orvane::Installer", "\nPlease enter the directory path\nwhere you want to install\n")
        + full + QStringLiteral(" :\n");
    for (;;) {
        busy(false);
        // validate() only ever sets this flag to true, so every round has to start from false.
        m_update = false;
        const QString proposal = m_home + QStringLiteral("/JOTPAD");
        const std::optional<QString> entry = m_prompter.inputBox(full, prompt, proposal);
        // No value means the box was cancelled. An empty entry is a value and goes to validate(),
        // which refuses it for lacking a leading "/".
        if (!entry) {
            const MessageAnswer a = m_prompter.message(
                MessageKind::Confirmation,
                QCoreApplication::translate("orvane::Installer", "Are you sure you want to cancel the installation of %1?")
                    .arg(full),
                MessageButtons::YesNo, caption());
            if (a == MessageAnswer::Yes)
                return Outcome::Cancelled;
            // Any answer but Yes leads back to the input box, which offers the standard proposal
            // again.
            continue;
        }
        const Check check = validate(*entry);
        if (check == Check::Retry)
            continue;
        if (check == Check::Copy) {
            copyDistribution();
            copySampleNotes();
        }
        // Also reached for InPlace, where nothing is copied: running setup from the installed
        // directory just writes the menu entries anew.
        createMenu();
        busy(false);
        if (check == Check::InPlace)
            return Outcome::AlreadyInPlace;
        return m_update ? Outcome::Update : Outcome::NewInstallation;
    }
}

// Turns the entry into m_target and decides what happens with it. The tests go from the form of
// the path to its medium and then to what exists there; the directory is made last, so a refused
// entry leaves nothing on the disk. After Copy or InPlace the target directory exists; after Retry
// m_target still holds the refused path.
Installer::Check Installer::validate(const QString &entry)
{
    auto refuse = [this](MessageKind kind, const QString &text) {
        m_prompter.message(kind, text, MessageButtons::Ok, caption());
        return Check::Retry;
    };

    // With the home directory "/home/u", "~/jot" becomes "/home/u/jot", as mid(1) keeps the slash.
    // "~name" is not expanded and fails the next test.
    QString target = entry;
    if (target == QLatin1String("~"))
        target = m_home;
    else if (target.startsWith(QLatin1String("~/")))
        target = m_home + target.mid(1);
    if (!target.startsWith(QLatin1Char('/')))
        return refuse(MessageKind::Information,
                      QCoreApplication::translate("orvane::Installer", "Please specify a drive-letter and the full path."));
    if (target.size() > 1 && target.endsWith(QLatin1Char('/')))
        target.chop(1);
    m_target = target;

    // The mount point of the volume is compared, not the entry itself, so a folder anywhere below
    // a removable drive is refused too.
    for (int drive = 0; drive < 2; ++drive) {
        const std::optional<QString> mount = m_drives.removableDrive(drive);
        const std::optional<MountEntry> volume = m_drives.volumeOf(target);
        if (mount && volume && QDir::cleanPath(volume->mountPoint) == QDir::cleanPath(*mount))
            return refuse(MessageKind::Information,
                          QCoreApplication::translate("orvane::Installer", "You cannot install to a floppy-drive.\nPlease try again."));
    }
    if (IsCDROMDrive(m_drives, target))
        return refuse(MessageKind::Information,
                      QCoreApplication::translate("orvane::Installer", "You cannot install to a CD-ROM drive.\nPlease try agin."));

    const QFileInfo info(target);
    // This has to come before the test for an update: the program's own directory holds "jotpad"
    // as well, and CopyFileTo() would then refuse each file found there as a copy onto itself.
    if (info.isDir() && Canonical(target) == Canonical(m_source))
        return Check::InPlace;
    if (info.isDir()) {
        // A directory that already exists is accepted only when it holds the program, in any
        // letter case; this keeps the files out of a folder used for something else.
        if (ExistsCaseBlind(target + QLatin1Char('/'), QStringLiteral("jotpad"))) {
            m_update = true;
            return Check::Copy;
        }
        return refuse(MessageKind::Error,
                      QCoreApplication::translate("orvane::Installer", "The directory you specified\n\"%1\"\n"
                                     "already exists. Please enter a unique directory name.")
                          .arg(target));
    }
    // mkdir() makes the last level only: "/opt/a/b" fails when "/opt/a" is not there, and so does
    // a name already taken by a file.
    if (!QDir().mkdir(target))
        return refuse(MessageKind::Error,
                      QCoreApplication::translate("orvane::Installer", "Could not create the directory you specified. Please try again."));
    return Check::Copy;
}

void Installer::copyDistribution()
{
    // Only for the message about a missing file: the last place searched, which is the data
    // directory of a packaged program and otherwise the program's own directory.
    const QString dir = m_sources.last();
    for (const QString &name : DistributionFileList()) {
        QString src;
        if (FindInDirs(m_sources, name, &src)) {
            busy(true);
            copyReporting(src, name);
        } else {
            busy(false);
            m_prompter.message(MessageKind::Error, MissingFileText(dir + name), MessageButtons::Ok, caption());
        }
    }
    // The 3D look needs no library on this platform: 3D.BIN is only copied along.
}

// In a new installation "1.___" is copied, renamed to the note "1.JTN" and then copied once more,
// so that both the sample and the note are there. An update stops after the first copy and leaves
// the user's notes alone.
void Installer::copySampleNotes()
{
    busy(true);
    const QString dir = m_sources.last();
    for (int n = 1; n <= SampleNoteCount; ++n) {
        const QString name = SampleNoteFileName(n);
        QString src;
        if (!FindInDirs(m_sources, name, &src)) {
            busy(false);
            m_prompter.message(MessageKind::Error, MissingFileText(dir + name), MessageButtons::Ok, caption());
            busy(true);
            continue;
        }
        if (!copyReporting(src, name) || m_update)
            continue;
        const QString copied = ResolveCaseBlind(m_target + QLatin1Char('/'), name);
        const QString note = m_target + QLatin1Char('/') + QString::number(n) + QStringLiteral(".JTN");
        // Never over an existing note: rename refuses an existing name.
        // A note is the user's to read alone, as the notes the program makes are.
        if (!ExistsCaseBlind(m_target + QLatin1Char('/'), QString::number(n) + QStringLiteral(".JTN"))
            && RenameKeepingTime(copied, note))
            QFile::setPermissions(note, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The rename took the first copy away, so the sample is put back. If there was no rename,
        // this writes the same file again.
        copyReporting(src, name);
    }
}

// A file that could not be put in place (disk full, no write permission) is named, so an
// update never ends as if it had worked; the installation goes on with the next file.
bool Installer::copyReporting(const QString &src, const QString &name)
{
    QString dest;
    if (CopyInto(src, m_target, name, &dest))
        return true;
    // The full target name is recorded, not the name in the set, since the entry on the disk may
    // differ in letter case.
    m_failedCopies << dest;
    busy(false);
    m_prompter.message(MessageKind::Error, FailedCopyText(dest), MessageButtons::Ok, caption());
    busy(true);
    return false;
}

// The messages come back in the order they are to be shown; an empty list means there is nothing
// to report.
void Installer::createMenu()
{
    busy(true);
    const QStringList messages = CreateProgramGroup(m_target, m_menuPaths);
    for (const QString &text : messages) {
        busy(false);
        m_prompter.message(MessageKind::Information, text, MessageButtons::Ok, caption());
        busy(true);
    }
}

} // namespace orvane
