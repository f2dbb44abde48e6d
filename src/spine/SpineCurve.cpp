/*
 * Gives the value between two neighbouring keys at a given time. A curve stores only its kind and
 * handles; the keys come with each Evaluate call and must be in the same units as the handles.
 */
#include "SpineCurve.h"

#include <algorithm>

SpineCurve SpineCurve::MakeStepped()
{
    SpineCurve c;
    c.kind = Stepped;
    return c;
}

SpineCurve SpineCurve::MakeBezier(float cx1, float cy1, float cx2, float cy2)
{
    SpineCurve c;
    c.kind = Bezier;
    c.cx1 = cx1, c.cy1 = cy1, c.cx2 = cx2, c.cy2 = cy2;
    return c;
}

// From time 1 to 3 and value 10 to 20, the fractions 0.25 and 0.5 become the handle (1.5, 15).
SpineCurve SpineCurve::MakeNormalisedBezier(float cx1, float cy1, float cx2, float cy2, float time1,
                                            float value1, float time2, float value2)
{
    const float dt = time2 - time1, dv = value2 - value1;
    return MakeBezier(time1 + cx1 * dt, value1 + cy1 * dv, time1 + cx2 * dt, value1 + cy2 * dv);
}

float SpineCurve::Evaluate(float time1, float value1, float time2, float value2, float time) const
{
    if (kind == Stepped)
        return value1;
    const float span = time2 - time1;
    // Written as a negation so that a NaN span also stops here, before the division and the clamp.
    if (!(span > 0.0f))
        return value2;
    if (kind == Linear)
        return value1 + (value2 - value1) * (time - time1) / span;
    // Handles outside the segment's time would let the curve turn back on itself; held
    // inside it, time grows with the parameter and halving the interval finds it.
    const double x1 = std::clamp(cx1, time1, time2), x2 = std::clamp(cx2, time1, time2);
    double low = 0.0, high = 1.0;
    auto at = [](double p0, double p1, double p2, double p3, double u)
    {
        const double v = 1.0 - u;
        return v * v * v * p0 + 3.0 * v * v * u * p1 + 3.0 * v * u * u * p2 + u * u * u * p3;
    };
    // Forty halvings narrow the parameter to 2^-40, finer than a float result can show.
    for (int i = 0; i < 40; ++i)
    {
        const double mid = 0.5 * (low + high);
        if (at(time1, x1, x2, time2, mid) < time)
            low = mid;
        else
            high = mid;
    }
    return static_cast<float>(at(value1, cy1, cy2, value2, 0.5 * (low + high)));
}
