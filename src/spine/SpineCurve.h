#pragma once

// How a value moves from one key to the next: straight, held, or along a cubic Bezier
// whose control points are in seconds and in the value's own units. A Bezier is followed
// as ten straight pieces, evenly spaced in the curve's parameter: that is what the editor
// and the engines play, and it differs visibly from the exact curve on long, strong eases.
class SpineCurve
{
public:
    enum Kind
    {
        Linear,
        Stepped,
        Bezier
    };

    static SpineCurve MakeLinear() { return SpineCurve(); }
    static SpineCurve MakeStepped();
    // Control points in time and value (the newer files write them so), between the keys
    // (time1, value1) and (time2, value2).
    static SpineCurve MakeBezier(float time1, float value1, float cx1, float cy1, float cx2,
                                 float cy2, float time2, float value2);
    // Control points as fractions of the segment's time and value change (older files).
    static SpineCurve MakeNormalisedBezier(float cx1, float cy1, float cx2, float cy2, float time1,
                                           float value1, float time2, float value2);

    Kind GetKind() const { return kind; }
    // The value at time, which lies in [time1, time2) of the segment the curve leads.
    float Evaluate(float time1, float value1, float time2, float value2, float time) const;

    static constexpr int pieces = 10;

private:
    Kind kind = Linear;
    float points[2 * (pieces - 1)] = {}; // the inner sample points: time, value, time, ...
};
