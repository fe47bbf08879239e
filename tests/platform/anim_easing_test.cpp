#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/anim/Easing.h"

namespace tide {
namespace {

// The textbook curves, written out here in double precision.
const double kPi = 3.14159265358979323846;
double InOutSine(double t) { return -(std::cos(kPi * t) - 1) / 2; }
double InOutQuad(double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }
double OutQuad(double t) { return 1 - (1 - t) * (1 - t); }
double OutBack(double t, double s) { return 1 + (s + 1) * std::pow(t - 1, 3) + s * std::pow(t - 1, 2); }

struct Curve {
    const char* name;
    Ease ease;
    float overshoot;
    std::function<double(double)> formula;
};

TEST(EasingTest, CurvesMatchTheStandardFormulas) {
    const Curve curves[] = {
        {"Linear", Ease::Linear, kDefaultOvershoot, [](double t) { return t; }},
        {"InOutSine", Ease::InOutSine, kDefaultOvershoot, InOutSine},
        {"InOutQuad", Ease::InOutQuad, kDefaultOvershoot, InOutQuad},
        {"OutQuad", Ease::OutQuad, kDefaultOvershoot, OutQuad},
        {"OutBack", Ease::OutBack, kDefaultOvershoot, [](double t) { return OutBack(t, 1.70158); }},
        {"OutBack(1)", Ease::OutBack, 1.0f, [](double t) { return OutBack(t, 1.0); }},
    };
    const float points[] = {0, 0.1f, 0.15f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f, 1};
    for (const Curve& c : curves) {
        for (float t : points)
            EXPECT_NEAR(EaseValue(c.ease, t, c.overshoot), c.formula(t), 2e-6) << c.name << " at " << t;
        // Tweens land exactly: both ends are exact.
        EXPECT_EQ(EaseValue(c.ease, 0, c.overshoot), 0.0f) << c.name;
        EXPECT_EQ(EaseValue(c.ease, 1, c.overshoot), 1.0f) << c.name;
    }
}

TEST(EasingTest, KnownPoints) {
    // A coin easing with the default settings covers about 5.45 % of what is left each frame.
    EXPECT_NEAR(EaseValue(Ease::InOutSine, 0.15f), 0.0545, 1e-4);
    // The usual overshoot peaks about 10 % past the end; an overshoot of 1 stays lower.
    float peak = 0, peakOne = 0;
    for (int i = 0; i <= 1000; ++i) {
        peak = std::max(peak, EaseValue(Ease::OutBack, i / 1000.0f));
        peakOne = std::max(peakOne, EaseValue(Ease::OutBack, i / 1000.0f, 1.0f));
    }
    EXPECT_NEAR(peak, 1.0998, 1e-3);
    EXPECT_GT(peakOne, 1.0f);
    EXPECT_LT(peakOne, peak);
    EXPECT_EQ(EaseValue(Ease::InOutQuad, 0.5f), 0.5f);
}

}  // namespace
}  // namespace tide
