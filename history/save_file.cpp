// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/save_file.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// QSaveFile would do this, but it makes every name absolute through the current folder's name as
// text: in a folder whose name is not UTF-8 that name leads nowhere, and past the system's limit of
// a path's length it cannot be opened at all. Every name here stays as the program gave it,
// relative to the current folder, in the system's own bytes.

namespace {

using NativeName = QByteArray;

constexpr int kMostLinksFollowed = 40;

NativeName folderOf(const NativeName &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? NativeName("/") : name.left(slash);
}

// Where a symbolic link at `name` leads, relative to the current folder; `name` itself when it is
// no link.
NativeName linkTarget(const NativeName &name)
{
    struct stat status;
    if (::lstat(name.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
        return name;
    QByteArray target(qsizetype(std::max<off_t>(status.st_size, 255)) + 1, '\0');
    ssize_t length = 0;
    while ((length = ::readlink(name.constData(), target.data(), size_t(target.size()))) == target.size())
        target.resize(target.size() * 2);
    if (length < 0)
        return name;
    target.truncate(length);
    if (target.startsWith('/') || !name.contains('/'))
        return target;
    return folderOf(name) + '/' + target;
}

// The file a write of `name` replaces: a symbolic link keeps its place, and the file it leads to
// is replaced, in that file's folder.
NativeName replacedFile(const NativeName &name)
{
    NativeName file = name;
    for (int step = 0; step < kMostLinksFollowed; ++step) {
        const NativeName next = linkTarget(file);
        if (next == file)
            break;
        file = next;
    }
    return file;
}

// The mode bits a new file goes without; the system gives them only by setting them anew.
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

Failure<Plain> systemFailure(int error)
{
    return plainFailure(systemErrorText(error));
}

// Why no new file can be made in `folder`. A folder removed while the program runs still answers
// to its name, with no link left to it, and the system's words for the failure would send the
// user the wrong way.
Failure<Plain> creationFailure(const NativeName &folder, int error)
{
    struct stat status;
    if (::stat(folder.constData(), &status) == 0 && status.st_nlink == 0)
        return plainFailure(u"папки, в которой он должен лежать, больше нет"_s);
    return systemFailure(error);
}

// The new file, written and flushed to the disk under no name (or a temporary one where the file
// system has no unnamed files), until it takes the old one's place. A failure takes it back.
class NewFile
{
public:
    explicit NewFile(const NativeName &file) : m_file(file), m_folder(folderOf(file))
    {
        m_descriptor = ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            m_name = m_file + ".XXXXXX";
            m_descriptor = ::mkostemp(m_name.data(), O_CLOEXEC);
            if (m_descriptor < 0)
                m_name.clear();
            else
                ::fchmod(m_descriptor, 0666 & ~currentUmask());
        }
    }
    ~NewFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    Result<void, Plain> opened() const
    {
        if (m_descriptor < 0)
            return creationFailure(m_folder, errno);
        return {};
    }

    // Writes all of `bytes`. A short write is followed by another for the rest: that one fails
    // with the system's reason (a full disk, a file-size limit), which the short write alone does
    // not tell.
    Result<void, Plain> write(QByteArrayView bytes)
    {
        qint64 written = 0;
        while (written < bytes.size()) {
            const ssize_t count = ::write(m_descriptor, bytes.data() + written, size_t(bytes.size() - written));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return systemFailure(errno);
            if (count == 0)
                return plainFailure(u"записано %1 байт из %2"_s.arg(written).arg(bytes.size()));
            written += count;
        }
        return {};
    }

    // Gives the new file the owner, group and mode of the file it replaces, so that a page in the
    // web server's group stays readable to it. A user who is not root may only give a group of
    // their own, and what cannot be kept is no error: the new file then stays the writer's.
    void keepOwnership(const struct stat &old)
    {
        const bool kept = ::fchown(m_descriptor, old.st_uid, old.st_gid) == 0
                          || (errno == EPERM && ::fchown(m_descriptor, uid_t(-1), old.st_gid) == 0);
        Q_UNUSED(kept);
        ::fchmod(m_descriptor, old.st_mode & 07777);
    }

    // Flushes the file to the disk and puts it in the old one's place in one rename, which a
    // crash leaves done or not done.
    Result<void, Plain> commit()
    {
        if (::fdatasync(m_descriptor) != 0)
            return systemFailure(errno);
        if (m_name.isEmpty() && !nameTheUnnamed())
            return creationFailure(m_folder, errno);
        if (::close(std::exchange(m_descriptor, -1)) != 0)
            return systemFailure(errno);
        if (::rename(m_name.constData(), m_file.constData()) != 0)
            return systemFailure(errno);
        m_name.clear();
        return {};
    }

private:
    // An unnamed file takes a free temporary name beside the old one, whole, before the rename.
    bool nameTheUnnamed()
    {
        const NativeName self = "/proc/self/fd/" + QByteArray::number(m_descriptor);
        for (int attempt = 0; attempt < 100; ++attempt) {
            NativeName name = m_file + '.';
            for (int letter = 0; letter < 6; ++letter)
                name += "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[QRandomGenerator::global()->bounded(62)];
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                m_name = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    NativeName m_file;
    NativeName m_folder;
    NativeName m_name;  // the temporary name, while the new file has one
    int m_descriptor = -1;
};

// The rename is an entry in the folder, which reaches the disk only when the folder does: without
// this, a power cut just after the write can bring the old file back.
Result<void, Plain> syncFolder(const NativeName &folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return systemFailure(errno);
    const bool synced = ::fsync(descriptor) == 0;
    const int error = errno;
    ::close(descriptor);
    if (!synced)
        return systemFailure(error);
    return {};
}

} // namespace

Result<Saved, Plain> saveFile(const QString &path, const QList<QByteArrayView> &pieces)
{
    const NativeName file = replacedFile(QFile::encodeName(path));
    struct stat old;
    const bool replacing = ::stat(file.constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return systemFailure(EISDIR);
    // A file that the user made read-only stays as it is, as an editor leaves it.
    if (replacing && ::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) != 0)
        return systemFailure(errno);
    NewFile written(file);
    if (Result<void, Plain> opened = written.opened(); !opened)
        return opened.failure();
    for (const QByteArrayView piece : pieces) {
        if (Result<void, Plain> put = written.write(piece); !put)
            return put.failure();
    }
    if (replacing)
        written.keepOwnership(old);
    if (Result<void, Plain> committed = written.commit(); !committed)
        return committed.failure();
    return Saved{syncFolder(folderOf(file))};
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void letWritesFailPastTheFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
