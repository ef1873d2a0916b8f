#pragma once

#include <algorithm>

// The middle of the measured values (the upper one of an even count); 0 for
// none.
template <typename Values> double median(Values values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
