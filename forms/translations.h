// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLocale;

// Makes Qt's own texts (its error texts, its menus and buttons) speak the user's language, from
// the translations installed with Qt (Debian's qt6-translations-l10n). False when there are
// none for that language; Qt's texts then stay English.
bool installQtTranslations(const QLocale &locale);
