#pragma once

#include <string>
#include <vector>

class SpineAttachment;
class SpineSkeleton;

// Lays bones along a path attachment: where along it (a length or a share of it), how far
// apart, and whether they turn with it.
struct SpinePathConstraintData
{
    enum class Position
    {
        Fixed,
        Percent
    };
    enum class Spacing
    {
        Length,
        Fixed,
        Percent,
        Proportional
    };
    enum class Rotate
    {
        Tangent,
        Chain,
        ChainScale
    };

    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<int> bones;
    int target = 0; // a slot
    Position positionMode = Position::Percent;
    Spacing spacingMode = Spacing::Length;
    Rotate rotateMode = Rotate::Tangent;
    float offsetRotation = 0, position = 0, spacing = 0;
    float mixRotate = 1, mixX = 1, mixY = 1;
};

class SpinePathConstraint
{
public:
    const SpinePathConstraintData* data = nullptr;
    float position = 0, spacing = 0, mixRotate = 1, mixX = 1, mixY = 1;
    bool active = false;

    void SetToSetupPose();
    void Apply(SpineSkeleton& skeleton);

private:
    // Scratch space kept between frames.
    std::vector<float> spaces, lengths, positions, world, curves;
    float segments[10] = {};

    // Where along the path the first bone goes, and what the spaces are multiplied by.
    float Start(float pathLength, int spaceCount, float& multiplier) const;
    const std::vector<float>& WorldPositions(const SpineSkeleton& skeleton,
                                             const SpineAttachment& path, int spaceCount,
                                             bool tangents);
    void ConstantSpeedPositions(const SpineSkeleton& skeleton, const SpineAttachment& path,
                                int spaceCount, bool tangents);
    static void Before(float p, const float* temp, float* out);
    static void After(float p, const float* temp, float* out);
    static void OnCurve(float p, const float* points, float* out, bool tangents);
};
