#pragma once

#include <string>
#include <vector>

class SpineSkeleton;

// Moves bones toward a target bone's rotation, position, scale and shear, in world space
// or in the bones' own (local) space, absolutely or adding to what the bones have.
struct SpineTransformConstraintData
{
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<int> bones;
    int target = 0;
    float offsetRotation = 0, offsetX = 0, offsetY = 0;
    float offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
    bool local = false, relative = false;
};

struct SpineTransformConstraint
{
    const SpineTransformConstraintData* data = nullptr;
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
    bool active = false;

    void SetToSetupPose();
    void Apply(SpineSkeleton& skeleton) const;

private:
    void World(SpineSkeleton& skeleton, bool relative) const;
    void AbsoluteLocal(SpineSkeleton& skeleton) const;
    void RelativeLocal(SpineSkeleton& skeleton) const;
};
