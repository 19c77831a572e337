// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

bool installQtTranslations(const QLocale &locale)
{
    // "qt" is the catalogue that brings in qtbase's and the other modules' of the language.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, u"qt"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
