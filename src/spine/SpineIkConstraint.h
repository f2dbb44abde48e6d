#pragma once

#include <string>
#include <vector>

class SpineSkeleton;
struct SpineBone;

// Turns one bone, or a parent and child, so the chain's end reaches a target bone.
struct SpineIkConstraintData
{
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<int> bones; // one, or a parent and its child
    int target = 0;
    float mix = 1.0f, softness = 0.0f;
    int bendDirection = 1;
    bool compress = false, stretch = false, uniform = false;
};

struct SpineIkConstraint
{
    const SpineIkConstraintData* data = nullptr;
    float mix = 1.0f, softness = 0.0f;
    int bendDirection = 1;
    bool compress = false, stretch = false;
    bool active = false;

    void SetToSetupPose();
    void Apply(SpineSkeleton& skeleton) const;

    // Aims one bone at (targetX, targetY) in world space, alpha of the way.
    static void AimOne(SpineSkeleton& skeleton, SpineBone& bone, float targetX, float targetY,
                       bool compress, bool stretch, bool uniform, float alpha);
    // Bends a parent and child so the child's tip reaches the target.
    static void AimTwo(SpineSkeleton& skeleton, SpineBone& parent, SpineBone& child, float targetX,
                       float targetY, int bendDirection, bool stretch, bool uniform, float softness,
                       float alpha);
};
