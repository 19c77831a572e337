// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the pictures of the user's guide: starts the main window as the program does, in the
// current folder with its History.ini, works it as a user would ("Проанализировать", a period in
// the two lists, "Добавить запись", "Показать") and saves each window as it stands on the screen,
// its window manager's frame included, as a PNG in the folder named on the command line.

#include "driver/window_driver.h"
#include "forms/program_identity.h"
#include "ui/history_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;
using WindowDriver::click;
using WindowDriver::control;
using WindowDriver::waitExposed;

namespace {

// A step that did not go as a user would see it.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// The open window of that name.
QWidget *openWindow(const QString &name)
{
    if (QWidget *window = WindowDriver::openWindow(name))
        return window;
    throw Failure(u"the window %1 is not open"_s.arg(name));
}

// The window as it stands on the screen, with the frame that the window manager drew round it.
void save(QWidget *window, const QDir &folder, const QString &fileName)
{
    window->raise();
    window->activateWindow();
    waitExposed(window);
    // The window manager reports its frame shortly after the window is mapped; without one
    // (no window manager) the frame stays the window itself.
    static_cast<void>(
        QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); }, 2000));
    // Let the frame and the window's contents be painted before the screen is read.
    QTest::qWait(500);
    // No control is shown as hovered by the last click.
    QTest::mouseMove(window, QPoint(window->width() - 2, window->height() - 2));
    QTest::qWait(100);

    const QRect frame = window->frameGeometry();
    const QImage image = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    const QString path = folder.filePath(fileName);
    // A screen read before the window was mapped gives a speck of a pixel, not the window.
    if (image.size() != (QSizeF(frame.size()) * window->devicePixelRatio()).toSize())
        throw Failure(u"the screen gave no picture of %1: run the tool again"_s.arg(window->objectName()));
    if (!image.save(path, "PNG"))
        throw Failure(u"could not save %1"_s.arg(path));
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
}

void takeScreenshots(const QDir &folder)
{
    HistoryForm history;
    history.show();
    waitExposed(&history);

    click(&history, u"AnalyzeStart"_s);
    const int periods = control<QComboBox>(&history, u"PeriodList2"_s)->count();
    if (periods < 1)
        throw Failure(u"the history in %1 holds fewer than two snapshots"_s.arg(QDir::currentPath()));
    // The whole history: from the first snapshot to the last.
    WindowDriver::choose(control<QComboBox>(&history, u"PeriodList1"_s), 0);
    WindowDriver::choose(control<QComboBox>(&history, u"PeriodList2"_s), periods - 1);
    save(&history, folder, u"main-window.png"_s);

    click(&history, u"AddFormShow"_s);
    QWidget *entry = openWindow(u"AddForm"_s);
    save(entry, folder, u"entry-window.png"_s);
    click(entry, u"Cancel"_s);

    click(&history, u"PeriodStatsShow"_s);
    QWidget *period = openWindow(u"PeriodStats"_s);
    save(period, folder, u"period-window.png"_s);
    click(period, u"Command1"_s);

    click(&history, u"Command3"_s);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The windows' icon in their title bars, as the program gives it.
    ProgramIdentity::apply();
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER (run in the folder of a History.ini)\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists()) {
        std::fprintf(stderr, "no folder %s\n", argv[1]);
        return 2;
    }
    try {
        takeScreenshots(folder);
    } catch (const std::runtime_error &failure) {
        // The tool's own failures and the driver's steps that did not come off.
        std::fprintf(stderr, "screenshots: %s\n", failure.what());
        return 1;
    }
    return 0;
}
