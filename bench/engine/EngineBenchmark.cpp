// Cost of ShakeEngine::feed per pointer sample, and heap allocations per sample in the steady
// state, for ordinary movement and for continuous shaking at two sampling rates.
#include "kvip/core/ShakeEngine.hpp"
#include "kvip/testsupport/AllocationCounter.hpp"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

struct Sample {
    double x;
    double time;
};

// One period of pointer movement, repeated with time (and x) moved on by the period.
struct Trace {
    std::vector<Sample> period;
    double duration; // seconds per period
    double shift;    // points per period
};

// Steady rightward drift at 1000 Hz, 3 points per sample: every sample moves, none reverses.
Trace drift() {
    Trace trace{{}, 1.0, 3000.0};
    for (int i = 0; i < 1000; ++i)
        trace.period.push_back({3.0 * i, i / 1000.0});
    return trace;
}

// Strokes of 150 points in 100 ms (1.5 points/ms) back and forth, sampled at `rate` Hz.
Trace shaking(int rate) {
    const int perStroke = rate / 10;
    Trace trace{{}, 2.0 * perStroke / rate, 0.0};
    for (int i = 0; i < 2 * perStroke; ++i) {
        const int step = i <= perStroke ? i : 2 * perStroke - i;
        trace.period.push_back({150.0 * step / perStroke, static_cast<double>(i) / rate});
    }
    return trace;
}

void runFeed(benchmark::State& state, const Trace& trace) {
    kvip::ShakeEngine engine;
    std::size_t index = 0;
    double timeOffset = 0;
    double xOffset = 0;
    std::int64_t shakes = 0;
    const auto next = [&] {
        const Sample& s = trace.period[index];
        const bool shook = engine.feed(s.x + xOffset, s.time + timeOffset);
        if (++index == trace.period.size()) {
            index = 0;
            timeOffset += trace.duration;
            xOffset += trace.shift;
        }
        return shook;
    };
    // Warm up into the steady state: gestures, shakes and cooldowns have all happened.
    for (std::size_t i = 0; i < 5 * trace.period.size(); ++i)
        next();

    const auto allocationsBefore = kvip::testsupport::allocationCount();
    for (auto _ : state) {
        // Not const: DoNotOptimize on a const value lets the compiler drop the computation.
        bool shook = next();
        benchmark::DoNotOptimize(shook);
        shakes += shook;
    }
    const auto allocations = kvip::testsupport::allocationCount() - allocationsBefore;
    state.counters["allocs/sample"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["shakes/1k"] = benchmark::Counter(static_cast<double>(shakes) * 1000.0,
                                                     benchmark::Counter::kAvgIterations);
}

void BM_FeedDrift(benchmark::State& state) {
    runFeed(state, drift());
}
void BM_FeedShaking1000Hz(benchmark::State& state) {
    runFeed(state, shaking(1000));
}
void BM_FeedShaking60Hz(benchmark::State& state) {
    runFeed(state, shaking(60));
}

BENCHMARK(BM_FeedDrift);
BENCHMARK(BM_FeedShaking1000Hz);
BENCHMARK(BM_FeedShaking60Hz);

} // namespace
