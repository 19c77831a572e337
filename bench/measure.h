// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <vector>

// The median, the fastest and the slowest of repeated runs, in milliseconds.
struct Timing
{
    double median = 0;
    double min = 0;
    double max = 0;
};

// The middle value, or the mean of the two middle ones.
double median(std::vector<double> values);

// Marks the part of a run that counts; what the run does before start() or after stop() does not.
class Stopwatch
{
public:
    void start();
    void stop();
    // For a moment that another process of this machine read from the same clock.
    void stop(std::chrono::steady_clock::time_point moment);
    double milliseconds() const;

private:
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_stop;
};

// How often a case runs: first unrecorded, so that caches and lazily built state are warm, then
// recorded. An odd number of recorded runs has a true median.
struct Repetitions
{
    int warmUp = 2;
    int recorded = 15;
};

using Run = std::function<void(Stopwatch &)>;

// Calls each of several runs as often as `repetitions` says, in turn, round after round, so that a
// machine that slows down or speeds up meanwhile does so for all of them alike, and sums up what
// their stopwatch held each time; the timings are in the runs' order.
std::vector<Timing> measureInTurn(const Repetitions &repetitions, const std::vector<Run> &runs);
