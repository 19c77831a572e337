#include "save_file.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

SaveResult saveFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a file-size limit) shows in write()'s count;
    // a buffered flush can pass one over and commit a cut-off file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        const QString error = file.error() != QFileDevice::NoError
                                  ? file.errorString()
                                  : u"записано %1 байт из %2"_s.arg(qMax<qint64>(written, 0)).arg(bytes.size());
        file.cancelWriting();
        return {false, error};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {};
}
