#pragma once

#include <random>
#include <vector>

namespace kvip::e2e {

// One relative pointer movement, due `at` seconds after the gesture starts.
struct Step {
    double at = 0;
    int dx = 0;
    int dy = 0;
};

// How a person waves: each stroke's length and rate are drawn from these ranges, each stroke
// drifts vertically by up to `maxDrift`, and samples come at about `sampleRate` with ±15 %
// jitter per interval.
struct WaveStyle {
    int strokes = 8;
    double minLength = 200, maxLength = 300; // points
    double minRate = 7, maxRate = 10;        // strokes per second
    double maxDrift = 12;                    // points per stroke
    double sampleRate = 125;                 // Hz
    bool vertical = false;                   // wave up and down instead
};

// Strokes back and forth, each with a smooth (half-cosine) speed profile as a hand makes it.
std::vector<Step> wave(const WaveStyle& style, std::mt19937& random);
// A straight glide over (dx, dy) in `seconds`, as when the pointer travels to a button.
std::vector<Step> travel(int dx, int dy, double seconds, double sampleRate);
// The same steps, later by `seconds`.
std::vector<Step> delayed(std::vector<Step> steps, double seconds);

// Styles used across the suite.
WaveStyle humanShake(double sampleRate);
WaveStyle slowWaving();
WaveStyle shortStrokes();
WaveStyle verticalShaking();

} // namespace kvip::e2e
