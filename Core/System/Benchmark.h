#pragma once
// Interface of the engine benchmark: a number of scored categories and a total. Used through
// the base alone it reports no category, scores of 0 and empty names.
#include <cstdint>
#include <string>

namespace Orvane::Core {

class Benchmark {
public:
    Benchmark() = default;
    virtual ~Benchmark();

    virtual void Run();
    virtual int32_t GetCategoryCount();
    virtual double GetCategoryScore(int32_t category);
    virtual double GetTotalScore();
    virtual std::string GetCategoryName(int32_t category);
};

} // namespace Orvane::Core
