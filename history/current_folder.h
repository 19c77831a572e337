// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/result.h"

#include <QByteArray>
#include <QString>

// The name of the current folder, where the program keeps its files, as the system gives it: bytes
// that need not be text, and that may be longer than a path the system takes. A failure's text
// is the system's reason.
Result<QByteArray> currentFolderName();

// The current folder's name for a message. Where its bytes are not all UTF-8, each byte that is
// not is shown as \xHH, as a shell's $'…' would take it back, and the text says so; where the
// system cannot name the folder, the text says that, with its reason.
QString currentFolderInWords();
