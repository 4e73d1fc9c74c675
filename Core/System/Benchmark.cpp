#include "Core/System/Benchmark.h"

namespace Orvane::Core {

Benchmark::~Benchmark() = default;

void Benchmark::Run() {}

int32_t Benchmark::GetCategoryCount()
{
    return 0;
}

double Benchmark::GetCategoryScore(int32_t /*category*/)
{
    return 0.0;
}

double Benchmark::GetTotalScore()
{
    return 0.0;
}

std::string Benchmark::GetCategoryName(int32_t /*category*/)
{
    return std::string();
}

} // namespace Orvane::Core
