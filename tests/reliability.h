// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

// The figures of the README's "Reliability" section. A test that has proved a case adds it to a
// figure by printing "RELIABILITY <figure> <count>"; scripts/reliability-figures adds the lines
// of a test run up, so the published numbers are the ones the run proved.
namespace Reliability {

inline void count(const char *figure, long long amount = 1)
{
    std::printf("RELIABILITY %s %lld\n", figure, amount);
    std::fflush(stdout);
}

} // namespace Reliability
