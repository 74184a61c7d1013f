/*
 * Copies the distribution set and the sample notes to a JOTPAD folder on a removable drive, guided
 * by message boxes. copyToDrive finds all distribution files and adds up their sizes before it
 * asks for a disk, so a missing file or a cancel leaves the disk untouched. It then finds or makes
 * the folder, checks the space and starts copying. A missing distribution file ends the run, while
 * a missing sample note only brings a message. CopyProgramForAFriend connects this to real
 * dialogs, drives and the wait cursor.
 */
#include "install/FloppyCopy.h"

#include "install/FileUtils.h"
#include "platform/DriveLayer.h"
#include "platform/FileNames.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvane {

void CopyProgramForAFriend(QWidget *parent, int drive)
{
    DialogPrompter prompter(parent);
    SystemDriveLayer drives;
    FloppyCopy copy(prompter, drives, ProgramDirectory());
    copy.setBusyHandler([](bool on) {
        // Qt stacks override cursors. Emptying the stack before pushing one means that repeated
        // busy(true) calls are still undone by a single busy(false).
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    });
    copy.copyToDrive(drive);
}

// The prompter and the drive layer are kept by reference and must outlive this object.
FloppyCopy::FloppyCopy(Prompter &prompter, const DriveLayer &drives, QString sourceDir)
    : m_prompter(prompter), m_drives(drives), m_source(std::move(sourceDir))
{
    // The size test keeps a source of "/" from becoming empty.
    while (m_source.size() > 1 && m_source.endsWith(QLatin1Char('/')))
        m_source.chop(1);
    m_sources = DistributionSourceDirs(m_source);
}

void FloppyCopy::busy(bool on)
{
    if (m_busy)
        m_busy(on);
}

FloppyCopy::Result FloppyCopy::copyToDrive(int drive)
{
    // The destructor runs on each return below, so the busy state ends on early exits too. The
    // handler must therefore accept busy(false) when it is already off.
    struct NormalCursorAtEnd {
        FloppyCopy *self;
        ~NormalCursorAtEnd() { self->busy(false); }
    } atEnd{this};

    const QString letter = drive == 0 ? QStringLiteral("A:") : QStringLiteral("B:");
    const QString writeError = QCoreApplication::translate("orvane::FloppyCopy", "Error writing to drive ") + letter
        + QCoreApplication::translate("orvane::FloppyCopy", "\nPlease try again with another disk at a later time.");
    // Used only to name a missing sample note in its message. The list has at least one entry, the
    // program's own directory.
    const QString dir = m_sources.last();

    QStringList sources;
    qint64 needed = 0;
    for (const QString &name : DistributionFileList()) {
        QString path;
        if (!FindInDirs(m_sources, name, &path) || !QFileInfo(path).isFile()) {
            m_prompter.message(MessageKind::Error,
                               QCoreApplication::translate("orvane::FloppyCopy", "Could not find the file \"%1\".\n"
                                              "Please make sure all files are in this directory before copying.")
                                   .arg(name),
                               MessageButtons::Ok);
            return Result::MissingFile;
        }
        // Paths are appended in list order, so sources.at(i) belongs to names.at(i) in the copy
        // loop.
        sources << path;
        needed += QFileInfo(path).size();
    }
    // Only the distribution files are summed; the sample notes are not measured. Files of 500000
    // bytes in total thus ask for 510000 free.
    needed += 10000;

    std::optional<QString> root;
    // OK without a disk in the drive asks again; Cancel is the way out.
    for (;;) {
        const MessageAnswer a = m_prompter.message(
            MessageKind::Information, QCoreApplication::translate("orvane::FloppyCopy", "Please insert a disk in drive %1").arg(letter),
            MessageButtons::OkCancel);
        if (a == MessageAnswer::Cancel)
            return Result::Cancelled;
        root = m_drives.removableDrive(drive);
        if (root)
            break;
    }

    QString folder;
    // An existing folder is reused in its own spelling, such as "jotpad". A plain file named
    // exactly JOTPAD makes mkdir fail and is reported as a write error.
    if (!ExistsCaseBlind(*root + QLatin1Char('/'), QStringLiteral("JOTPAD"), &folder)
        || !QFileInfo(folder).isDir()) {
        folder = QDir::cleanPath(*root + QStringLiteral("/JOTPAD"));
        if (!QDir().mkdir(folder)) {
            m_prompter.message(MessageKind::Error, writeError, MessageButtons::Ok);
            return Result::WriteError;
        }
    }
    // Set before the space check, so targetFolder() names the folder even if the copy goes no
    // further.
    m_folder = folder;

    // Unknown free space counts as 0 and is refused, since needed is at least 10000.
    const qint64 free = m_drives.freeSpace(folder).value_or(0);
    if (free < needed) {
        m_prompter.message(MessageKind::Information,
                           QCoreApplication::translate("orvane::FloppyCopy", "There is not enough free space on drive ") + letter
                               + QCoreApplication::translate("orvane::FloppyCopy", "\nInsert another floppy disk and try again at a later time."),
                           MessageButtons::Ok);
        return Result::NotEnoughSpace;
    }

    busy(true);
    const QString target = folder + QLatin1Char('/');
    const QStringList &names = DistributionFileList();
    // The first failure ends the run; files copied before it stay on the disk.
    for (int i = 0; i < names.size(); ++i) {
        const QString dest = ResolveCaseBlind(target, names.at(i));
        if (!CopyFileTo(sources.at(i), dest)) {
            busy(false);
            m_prompter.message(MessageKind::Error, writeError, MessageButtons::Ok);
            return Result::WriteError;
        }
    }

    for (int n = 1; n <= SampleNoteCount; ++n) {
        const QString name = SampleNoteFileName(n);
        QString src;
        if (!FindInDirs(m_sources, name, &src)) {
            busy(false);
            m_prompter.message(MessageKind::Error,
                               QCoreApplication::translate("orvane::FloppyCopy", "Could not find the file\n\"%1\"\n"
                                              "The installation is not complete but will run.")
                                   .arg(dir + name),
                               MessageButtons::Ok);
            busy(true);
            continue;
        }
        const QString dest = ResolveCaseBlind(target, name);
        CopyFileTo(src, dest);
        // The rename turns the fresh 1.___ into 1.JTN, unless a note of that name exists in any
        // letter case. The second copy then puts 1.___ back, so the disk holds both.
        const QString noteName = QString::number(n) + QStringLiteral(".JTN");
        if (!ExistsCaseBlind(target, noteName))
            RenameKeepingTime(dest, target + noteName);
        CopyFileTo(src, ResolveCaseBlind(target, name));
    }

    busy(false);
    m_prompter.message(MessageKind::Information,
                       QCoreApplication::translate("orvane::FloppyCopy", "Orvane Notes has been copied to ") + QDir::toNativeSeparators(folder)
                           + QCoreApplication::translate("orvane::FloppyCopy", "\nThank you.\n\nOrvane Technology."),
                       MessageButtons::Ok);
    return Result::Copied;
}

} // namespace orvane
