#include "render/CpuUsageSampler.h"

void CpuUsageSampler::PrefillHistory()
{
    capacity = 100;
    history.insert(history.end(), 99, 0);
    while (history.size() > capacity)
        history.pop_front();
}
