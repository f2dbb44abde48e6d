#pragma once

// How a value moves from one key to the next: straight, held, or along a cubic Bezier
// whose control points are in seconds and in the value's own units.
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
    // Control points already in time and value (the newer files write them so).
    static SpineCurve MakeBezier(float cx1, float cy1, float cx2, float cy2);
    // Control points as fractions of the segment's time and value change (older files).
    static SpineCurve MakeNormalisedBezier(float cx1, float cy1, float cx2, float cy2, float time1,
                                           float value1, float time2, float value2);

    Kind GetKind() const { return kind; }
    float Evaluate(float time1, float value1, float time2, float value2, float time) const;

private:
    Kind kind = Linear;
    float cx1 = 0.0f, cy1 = 0.0f, cx2 = 0.0f, cy2 = 0.0f;
};
