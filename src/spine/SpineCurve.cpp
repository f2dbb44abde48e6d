#include "SpineCurve.h"

SpineCurve SpineCurve::MakeStepped()
{
    SpineCurve c;
    c.kind = Stepped;
    return c;
}

SpineCurve SpineCurve::MakeBezier(float time1, float value1, float cx1, float cy1, float cx2,
                                  float cy2, float time2, float value2)
{
    SpineCurve c;
    c.kind = Bezier;
    // The samples by forward differences, with the editor's constants and roundings: near
    // a fully stretched IK chain a last-bit difference shows.
    const float tmpx = static_cast<float>((time1 - cx1 * 2 + cx2) * 0.03);
    const float tmpy = static_cast<float>((value1 - cy1 * 2 + cy2) * 0.03);
    const float dddx = static_cast<float>(((cx1 - cx2) * 3 - time1 + time2) * 0.006);
    const float dddy = static_cast<float>(((cy1 - cy2) * 3 - value1 + value2) * 0.006);
    float ddx = tmpx * 2 + dddx, ddy = tmpy * 2 + dddy;
    float dx = static_cast<float>((cx1 - time1) * 0.3 + tmpx + dddx * 0.16666667);
    float dy = static_cast<float>((cy1 - value1) * 0.3 + tmpy + dddy * 0.16666667);
    float x = time1 + dx, y = value1 + dy;
    for (int k = 0; k < pieces - 1; ++k)
    {
        c.points[2 * k] = x;
        c.points[2 * k + 1] = y;
        dx += ddx;
        dy += ddy;
        ddx += dddx;
        ddy += dddy;
        x += dx;
        y += dy;
    }
    return c;
}

SpineCurve SpineCurve::MakeNormalisedBezier(float cx1, float cy1, float cx2, float cy2, float time1,
                                            float value1, float time2, float value2)
{
    const float dt = time2 - time1, dv = value2 - value1;
    return MakeBezier(time1, value1, time1 + cx1 * dt, value1 + cy1 * dv, time1 + cx2 * dt,
                      value1 + cy2 * dv, time2, value2);
}

float SpineCurve::Evaluate(float time1, float value1, float time2, float value2, float time) const
{
    if (kind == Stepped)
        return value1;
    if (kind == Linear)
    {
        const float span = time2 - time1;
        return span > 0.0f ? value1 + (time - time1) / span * (value2 - value1) : value2;
    }
    // The first sample past time, and the straight piece leading to it. Handles outside
    // the segment's time can make the samples turn back; the first crossing counts.
    float x = time1, y = value1;
    for (int i = 0; i < pieces - 1; ++i)
    {
        const float nx = points[2 * i], ny = points[2 * i + 1];
        if (nx >= time && (i > 0 || nx > time))
            return nx > x ? y + (time - x) / (nx - x) * (ny - y) : ny;
        x = nx, y = ny;
    }
    return time2 > x ? y + (time - x) / (time2 - x) * (value2 - y) : value2;
}
