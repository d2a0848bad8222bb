/*
 * Builds pointer gestures as lists of relative whole-pixel steps with due times in seconds. wave()
 * and travel() compute an ideal fractional position for each sample and hand it to an Accumulator,
 * which turns positions into integer deltas. The style functions at the end start from WaveStyle's
 * defaults and override only what sets them apart, so a change to those defaults reaches them too.
 * Randomness comes from the caller's generator, so the order of draws in wave() decides what a
 * given seed produces.
 */
#include "Gesture.hpp"

#include <cmath>
#include <numbers>

namespace kvip::e2e {

namespace {

// Adds the movement from `from` to `to` (fractional points) as whole-pixel steps, carrying the
// rounding so that the total is exact.
struct Accumulator {
    double x = 0, y = 0;
    int sentX = 0, sentY = 0;

    void moveTo(std::vector<Step>& steps, double at, double toX, double toY) {
        x = toX;
        y = toY;
        // The delta is taken against what was already sent, not the previous position: targets
        // 0.4, 0.8 and 1.2 send 0, 1 and 0.
        const int dx = int(std::lround(x)) - sentX;
        const int dy = int(std::lround(y)) - sentY;
        // A sample that rounds to no movement adds no step, so the last step can be due before the
        // gesture's nominal end.
        if (dx != 0 || dy != 0) {
            steps.push_back({at, dx, dy});
            sentX += dx;
            sentY += dy;
        }
    }
};

} // namespace

std::vector<Step> wave(const WaveStyle& style, std::mt19937& random) {
    std::uniform_real_distribution<double> length(style.minLength, style.maxLength);
    std::uniform_real_distribution<double> rate(style.minRate, style.maxRate);
    std::uniform_real_distribution<double> drift(-style.maxDrift, style.maxDrift);
    std::uniform_real_distribution<double> jitter(0.85, 1.15);
    std::vector<Step> steps;
    Accumulator pointer;
    double time = 0;
    double direction = std::bernoulli_distribution(0.5)(random) ? 1 : -1;
    for (int stroke = 0; stroke < style.strokes; ++stroke) {
        const double strokeLength = length(random);
        // At 8 strokes per second a stroke lasts 0.125 s, about 16 samples at 125 Hz.
        const double duration = 1.0 / rate(random);
        const double strokeDrift = drift(random);
        const double startAlong = style.vertical ? pointer.y : pointer.x;
        const double startAcross = style.vertical ? pointer.x : pointer.y;
        const double start = time;
        double elapsed = 0;
        while (elapsed < duration) {
            // Clamping to the duration puts the last sample at exactly u = 1, so the stroke covers
            // its full length and the loop ends.
            elapsed = std::min(duration, elapsed + jitter(random) / style.sampleRate);
            const double u = elapsed / duration;
            const double along =
                startAlong + direction * strokeLength * (1 - std::cos(std::numbers::pi * u)) / 2;
            const double across = startAcross + strokeDrift * u;
            pointer.moveTo(steps, start + elapsed, style.vertical ? across : along,
                           style.vertical ? along : across);
        }
        time = start + duration;
        direction = -direction;
    }
    return steps;
}

std::vector<Step> travel(int dx, int dy, double seconds, double sampleRate) {
    std::vector<Step> steps;
    Accumulator pointer;
    // Truncated, but at least one, so even a very short glide arrives: 0.35 s at 125 Hz gives 43
    // samples.
    const int samples = std::max(1, int(seconds * sampleRate));
    for (int i = 1; i <= samples; ++i) {
        const double u = double(i) / samples;
        pointer.moveTo(steps, u * seconds, dx * u, dy * u);
    }
    return steps;
}

std::vector<Step> delayed(std::vector<Step> steps, double seconds) {
    for (Step& step : steps) {
        step.at += seconds;
    }
    return steps;
}

WaveStyle humanShake(double sampleRate) {
    WaveStyle style;
    style.sampleRate = sampleRate;
    return style;
}

WaveStyle slowWaving() {
    WaveStyle style;
    style.minLength = style.maxLength = 200;
    style.minRate = style.maxRate = 3;
    return style;
}

WaveStyle shortStrokes() {
    WaveStyle style;
    style.minLength = style.maxLength = 60;
    style.strokes = 12;
    return style;
}

WaveStyle verticalShaking() {
    WaveStyle style;
    style.vertical = true;
    style.maxDrift = 8;
    return style;
}

} // namespace kvip::e2e
