// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure.h"

#include <algorithm>

// Times several runs under the same conditions and reduces each one's samples to a median, minimum
// and maximum. measureInTurn() hands a single stopwatch to every run, and the run itself has to
// call start() and stop(). The stopwatch is read right after a run returns and is not reset in
// between, so a run that skips a mark is timed with the previous one.
void Stopwatch::start()
{
    m_start = std::chrono::steady_clock::now();
}

void Stopwatch::stop()
{
    m_stop = std::chrono::steady_clock::now();
}

void Stopwatch::stop(std::chrono::steady_clock::time_point moment)
{
    m_stop = moment;
}

double Stopwatch::milliseconds() const
{
    return std::chrono::duration<double, std::milli>(m_stop - m_start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // With 4 sorted values middle is 2, so values[1] and values[2] are averaged.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

namespace {

Timing summarize(const std::vector<double> &times)
{
    const auto [fastest, slowest] = std::minmax_element(times.begin(), times.end());
    return {median(times), *fastest, *slowest};
}

} // namespace

std::vector<Timing> measureInTurn(const Repetitions &repetitions, const std::vector<Run> &runs)
{
    Stopwatch stopwatch;
    for (int round = 0; round < repetitions.warmUp; ++round) {
        for (const Run &run : runs)
            run(stopwatch);
    }
    std::vector<std::vector<double>> times(runs.size());
    // At least one recorded round is needed, since summarize() dereferences the extremes.
    for (int round = 0; round < repetitions.recorded; ++round) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            runs[i](stopwatch);
            times[i].push_back(stopwatch.milliseconds());
        }
    }
    std::vector<Timing> timings;
    for (const std::vector<double> &runTimes : times)
        timings.push_back(summarize(runTimes));
    return timings;
}
