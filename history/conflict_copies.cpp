// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/conflict_copies.h"

#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace ConflictCopies {

namespace {

// One engine's mark at the end of a name's stem; its "origin" group is whom the mark names.
struct Mark
{
    Engine engine;
    // Anchored at the end of the stem, so a match is the outermost mark, and what precedes it may
    // carry further marks.
    QRegularExpression pattern;
};

// Built once, at the first call. No origin can run across a neighbouring mark: two patterns bar
// brackets from it and one bars another "_conflict-". Otherwise two stacked marks would match as
// one, with the first swallowed into the origin.
const std::array<Mark, 4> &marks()
{
    // A Syncthing device's ID is written in base 32; the name holds its first seven characters.
    static const std::array<Mark, 4> all{{
        {Engine::Syncthing, QRegularExpression(u"\\.sync-conflict-\\d{8}-\\d{6}(?:-(?<origin>[A-Z2-7]{7}))?$"_s)},
        {Engine::Nextcloud,
         QRegularExpression(u" \\(conflicted copy (?:(?<origin>[^()]+) )?\\d{4}-\\d{2}-\\d{2} \\d{6}\\)$"_s)},
        {Engine::Nextcloud, QRegularExpression(u"_conflict-(?:(?<origin>(?:(?!_conflict-).)+)-)?\\d{8}-\\d{6}$"_s)},
        // Dropbox numbers the copies of one day: "(HOST's conflicted copy 2027-01-03 (1))".
        {Engine::Dropbox,
         QRegularExpression(u" \\((?:(?<origin>[^()]+)['’]s )?conflicted copy \\d{4}-\\d{2}-\\d{2}(?: \\(\\d+\\))?\\)$"_s)},
    }};
    return all;
}

QString engineName(Engine engine)
{
    switch (engine) {
    case Engine::Syncthing:
        return u"Syncthing"_s;
    case Engine::Nextcloud:
        return u"Nextcloud"_s;
    case Engine::Dropbox:
        return u"Dropbox"_s;
    }
    return {};
}

} // namespace

std::optional<ConflictCopy> identify(QStringView name, QStringView original)
{
    const qsizetype dot = original.lastIndexOf(u'.');
    const QStringView stem = dot < 0 ? original : original.first(dot);
    const QStringView extension = dot < 0 ? QStringView() : original.sliced(dot);
    // For "notes.txt" a copy must start with "notes" and end with ".txt"; the marks stand between
    // them.
    if (!name.endsWith(extension) || !name.startsWith(stem))
        return std::nullopt;
    QStringView marked = name.first(name.size() - extension.size());
    std::optional<ConflictCopy> copy;
    // Peels marks from the end until the stem is left.
    // "notes.sync-conflict-20270103-101500-ABCDEFG.txt" loses one mark and leaves "notes", with
    // origin ABCDEFG. The original's own name never enters the loop, so it yields nothing.
    while (marked.size() > stem.size()) {
        bool peeled = false;
        for (const Mark &mark : marks()) {
            const QRegularExpressionMatch match = mark.pattern.match(marked);
            if (!match.hasMatch())
                continue;
            // The last mark is the latest conflict's, whose loser this file is.
            if (!copy)
                copy = ConflictCopy{mark.engine, match.captured(u"origin")};
            marked = marked.first(match.capturedStart());
            peeled = true;
            break;
        }
        // Something other than a mark follows the stem, as the "2" of "notes2.txt" does: another
        // file, not a copy.
        if (!peeled)
            return std::nullopt;
    }
    // The rest can be shorter than the stem, when a match reached into it or when stem and
    // extension overlap in the name: "a.b" against "a.b.b" leaves "a".
    if (marked != stem)
        return std::nullopt;
    return copy;
}

QStringList find(const QDir &folder, const QString &original)
{
    QStringList copies;
    // Hidden files are listed too, since the copies of an original whose name starts with a dot
    // start with one themselves.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (identify(name, original))
            copies << name;
    }
    return copies;
}

QString describe(const QString &name, QStringView original)
{
    const std::optional<ConflictCopy> copy = identify(name, original);
    if (!copy)
        return quoted(name);
    QString told = engineName(copy->engine);
    // A mark may name no origin; the engine then stands alone in the brackets.
    if (!copy->origin.isEmpty()) {
        switch (copy->engine) {
        case Engine::Syncthing:
            told += u", устройство "_s;
            break;
        case Engine::Nextcloud:
            told += u", пользователь "_s;
            break;
        case Engine::Dropbox:
            told += u", компьютер "_s;
            break;
        }
        told += copy->origin;
    }
    return quoted(name) + u" ("_s + told + u')';
}

QString quoted(const QString &name)
{
    return u"«"_s + name + u"»"_s;
}

// An empty list gives an empty string.
QString quoted(const QStringList &names)
{
    QStringList each;
    for (const QString &name : names)
        each << quoted(name);
    return each.join(u", ");
}

} // namespace ConflictCopies
