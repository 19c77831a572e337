// SPDX-License-Identifier: GPL-3.0-or-later
// A second copy of the program in the middle of a write, for the tests: it takes the lock of
// History.ini in the current folder, says "locked" and holds it until a line comes on its input.
#include "history/history_write.h"
#include "history/history_store.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    WriteLock lock(HistoryStore::kFileName);
    if (!lock.lock())
        return 2;
    std::puts("locked");
    std::fflush(stdout);
    char line[8];
    return std::fgets(line, sizeof line, stdin) ? 0 : 1;
}
