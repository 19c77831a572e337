// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/translations.h"
#include "history/memory_use.h"
#include "history/save_file.h"
#include "ui/history_form.h"
#include "version/version.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    letWritesFailPastTheFileSizeLimit();
    returnLargeBlocksWhenFreed();
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(Version::kText));
    // The system's own error texts follow the C library's locale, which QApplication has set
    // from the environment; Qt's texts need its translations.
    installQtTranslations(QLocale::system());
    HistoryForm history;
    history.show();
    return app.exec();
}
