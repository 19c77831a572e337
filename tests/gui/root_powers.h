// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root passes every permission check, so a test of what the program does when it is refused gives
// up that power as it starts: a file of mode 000 cannot be read then, nor a read-only folder
// written, nor another user's file removed from a sticky folder. Called from main() before Qt starts
// a thread: each thread has capabilities of its own, and later ones inherit them.
inline bool canBeDeniedAccess = ::geteuid() != 0;

inline void giveUpTheOverridesOfRoot()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[capability / 32].effective &= ~(1u << (capability % 32));
    canBeDeniedAccess = ::syscall(SYS_capset, &header, data) == 0;
}

// QTEST_MAIN for a window test of what the program does when it is refused: root's overrides are
// given up before Qt starts a thread.
#define TEST_MAIN_WITHOUT_ROOT_OVERRIDES(TestObject)                                                                   \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        if (::geteuid() == 0)                                                                                          \
            giveUpTheOverridesOfRoot();                                                                                \
        QApplication app(argc, argv);                                                                                  \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
