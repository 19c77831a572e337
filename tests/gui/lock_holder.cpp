// SPDX-License-Identifier: GPL-3.0-or-later
// A second copy of the program in the middle of a write, for the tests: it takes the lock of
// History.ini in the current folder, says "locked" and holds it until a line comes on its input,
// or, given a number of milliseconds, for that long.
#include "history/history_write.h"
#include "history/history_store.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    WriteLock lock(kHistoryFileName);
    if (!lock.lock())
        return 2;
    std::puts("locked");
    std::fflush(stdout);
    if (argc > 1) {
        QThread::msleep(QByteArray(argv[1]).toULong());
        return 0;
    }
    char line[8];
    return std::fgets(line, sizeof line, stdin) ? 0 : 1;
}
