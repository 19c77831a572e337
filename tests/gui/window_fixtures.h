// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history_fixtures.h"
#include "ui/history_form.h"
#include "ui/period_stats.h"
#include "window_driver.h"

#include <QComboBox>

// The windows as the window tests start from them.
namespace Fixtures {

// A main window over the history in the current folder, shown and analysed with
// "Проанализировать", its message boxes answered.
struct AnalysedHistory
{
    explicit AnalysedHistory(Clock clock = lateEvening, std::source_location where = std::source_location::current())
        : form(QLocale(QLocale::Russian, QLocale::Russia), std::move(clock))
    {
        form.show();
        WindowDriver::click(&form, QStringLiteral("AnalyzeStart"), where);
    }

    // The entry window: the one the analysis opened, or the one "Добавить запись" opens.
    QWidget *openEntry(std::source_location where = std::source_location::current())
    {
        if (!WindowDriver::openWindow(QStringLiteral("AddForm")))
            WindowDriver::click(&form, QStringLiteral("AddFormShow"), where);
        return WindowDriver::openWindow(QStringLiteral("AddForm"));
    }

    // Chooses a period and presses "Показать"; the open statistics window, if any.
    PeriodStats *showPeriod(int startPosition, int endPosition,
                            std::source_location where = std::source_location::current())
    {
        using WindowDriver::control;
        WindowDriver::choose(control<QComboBox>(&form, QStringLiteral("PeriodList1"), where), startPosition, where);
        WindowDriver::choose(control<QComboBox>(&form, QStringLiteral("PeriodList2"), where), endPosition, where);
        WindowDriver::click(&form, QStringLiteral("PeriodStatsShow"), where);
        return WindowDriver::openWindow<PeriodStats>(QStringLiteral("PeriodStats"));
    }

    WindowDriver::MessageAnswerer messages;
    HistoryForm form;
};

} // namespace Fixtures
