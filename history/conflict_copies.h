// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <optional>

// The copies that a sync engine makes of a file when two computers changed it while apart: it keeps
// one version under the file's name and renames the other. Only the name tells them apart.
namespace ConflictCopies {

enum class Engine { Syncthing, Nextcloud, Dropbox };

// What the name of a conflict copy tells.
struct ConflictCopy
{
    Engine engine;
    // Whom the name names: the computer whose version this is for Dropbox, the user for Nextcloud,
    // and for Syncthing the start of the ID of a device in the conflict (in Syncthing 1.19, the one
    // whose newer version kept the file's name); empty when the name does not say.
    QString origin;

    friend bool operator==(const ConflictCopy &, const ConflictCopy &) = default;
};

// Whether `name` is a conflict copy of the file `original` ("History.ini") that lies beside it,
// and what its name tells. The engines put their mark before the last dot:
//   History.sync-conflict-20270103-154500-ABCDEFG.ini        Syncthing, also without the device
//   History (conflicted copy alice 2027-01-03 154500).ini   Nextcloud, also without the user
//   History_conflict-20270103-154500.ini                    older Nextcloud and ownCloud
//   History (HOST's conflicted copy 2027-01-03).ini         Dropbox
// A copy of a copy carries one mark after another; the last one tells where it came from. A copy
// of another file, such as History.ini.bak's "History.ini.sync-conflict-….bak", is not one.
std::optional<ConflictCopy> identify(QStringView name, QStringView original);

// The names of the conflict copies of `original` in `folder`, in the order of their names.
QStringList find(const QDir &folder, const QString &original);

// The copy `name` of `original` for the user's messages, with what its name tells:
// "«History.sync-conflict-….ini» (Syncthing, устройство ABCDEFG)".
QString describe(const QString &name, QStringView original);
// A name for the user's messages, in quotes: "«History.ini»".
QString quoted(const QString &name);
// Names for the user's messages, each in quotes, one after another: "«a», «b»".
QString quoted(const QStringList &names);

} // namespace ConflictCopies
