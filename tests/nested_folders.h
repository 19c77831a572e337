// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Folders made one inside the other from the current folder and entered, each by its name
// relative to the one above, as a shell's cd does: the path to the deepest need be no text, nor
// fit in a path. They go with the files in them, and the current folder is the first one again.
class NestedFolders
{
public:
    explicit NestedFolders(const QList<QByteArray> &names)
        : m_names(names), m_start(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        for (const QByteArray &name : m_names)
            QVERIFY2(::mkdir(name.constData(), 0755) == 0 && ::chdir(name.constData()) == 0, std::strerror(errno));
    }
    ~NestedFolders()
    {
        for (qsizetype depth = m_names.size(); depth > 0; --depth) {
            if (enter(depth - 1))
                remove(m_names[depth - 1]);
        }
        ::fchdir(m_start);
        ::close(m_start);
    }
    NestedFolders(const NestedFolders &) = delete;
    NestedFolders &operator=(const NestedFolders &) = delete;

private:
    // Enters the first `count` folders from the first one.
    bool enter(qsizetype count) const
    {
        bool entered = ::fchdir(m_start) == 0;
        for (qsizetype i = 0; entered && i < count; ++i)
            entered = ::chdir(m_names[i].constData()) == 0;
        return entered;
    }

    // Removes the folder `name` of the current folder, with the files in it.
    static void remove(const QByteArray &name)
    {
        const int descriptor = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (DIR *folder = descriptor >= 0 ? ::fdopendir(descriptor) : nullptr) {
            while (const dirent *entry = ::readdir(folder))
                ::unlinkat(::dirfd(folder), entry->d_name, 0);
            ::closedir(folder);
        }
        ::rmdir(name.constData());
    }

    QList<QByteArray> m_names;
    int m_start;
};

// Names of folders that, one in the other, lie deeper than a path the system takes.
inline QList<QByteArray> deeperThanAPath()
{
    QList<QByteArray> names;
    for (int depth = 0; depth < 20; ++depth)
        names << QByteArray(250, char('a' + depth));
    return names;
}

// A path of folders of ASCII names, as the messages show it after the folder it starts in.
inline QString shownAfter(const QList<QByteArray> &names)
{
    QString shown;
    for (const QByteArray &name : names)
        shown += u'/' + QString::fromLatin1(name);
    return shown;
}
