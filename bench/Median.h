#pragma once
// The middle of a set of figures (the mean of the two middle ones for an even count): what the
// benchmarks that take turns report, so that one turn slowed by a change of load moves nothing.
#include <algorithm>
#include <vector>

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}
