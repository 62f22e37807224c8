#pragma once

// The figures the benchmarks print of their timed samples.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Bench {

// The middle sample, or the mean of the two middle ones for an even count; none without samples.
inline double median(std::vector<double> values, double none = 0)
{
    if (values.empty())
        return none;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The sample at that part of the sorted samples: 0.5 the upper of two middle ones, 1.0 the largest;
// none without samples.
inline double percentile(std::vector<double> values, double part, double none = -1)
{
    if (values.empty())
        return none;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(part * double(values.size())))];
}

} // namespace Bench
