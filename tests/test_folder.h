// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

// Each test runs in a temporary folder of its own, which it makes the current folder, since the
// program keeps its files in the current folder.
class TestFolder
{
public:
    // A test that cannot have its folder fails with the reason and goes no further: it would
    // otherwise write its files into whatever folder it was started in. A helper cannot end just
    // the one test function, so the run ends here, its failure reported.
    TestFolder() : m_previous(QDir::currentPath())
    {
        if (!m_dir.isValid()) {
            const QByteArray reason = "no temporary folder: " + m_dir.errorString().toLocal8Bit();
            QTest::qFail(reason.constData(), __FILE__, __LINE__);
            std::exit(EXIT_FAILURE);
        }
        QDir::setCurrent(m_dir.path());
    }
    ~TestFolder() { QDir::setCurrent(m_previous); }

    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    QString path() const { return m_dir.path(); }

    static QByteArray read(const QString &name)
    {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    // Whether the file now holds `bytes`; a test checks it at the call, which a failure ends.
    [[nodiscard]] static bool write(const QString &name, const QByteArray &bytes)
    {
        QFile file(name);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
               && file.flush();
    }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};
