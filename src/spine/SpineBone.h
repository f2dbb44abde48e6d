#pragma once

#include "SpineInherit.h"

#include <vector>

class SpineSkeleton;
struct SpineBoneData;

// A bone's local pose, the pose last applied to it (the local pose, or what a constraint
// made of it), and its world transform: world = (a b; c d) * local + (worldX, worldY).
struct SpineBone
{
    const SpineBoneData* data = nullptr;
    int parent = -1;
    std::vector<int> children;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    SpineInherit inherit = SpineInherit::Normal;
    bool active = true; // false for a skin-required bone the current skin lacks
    bool sorted = false;

    void SetToSetupPose();
    // The world transform from the given local values (which become the applied ones)
    // and the parent's world transform, as the bone's inherit mode allows.
    void UpdateWorldTransform(const SpineSkeleton& skeleton, float x, float y, float rotation,
                              float scaleX, float scaleY, float shearX, float shearY);
    void UpdateWorldTransform(const SpineSkeleton& skeleton);
    // The applied values that give the current world transform, after a constraint
    // changed it directly.
    void UpdateAppliedTransform(const SpineSkeleton& skeleton);

    float WorldScaleX() const;
    void LocalToWorld(float lx, float ly, float& wx, float& wy) const
    {
        wx = a * lx + b * ly + worldX;
        wy = c * lx + d * ly + worldY;
    }
    void RotateWorld(float radians);
};

// The trigonometry the posing uses everywhere, in single precision and in degrees where
// the files are.
namespace SpineMath
{
constexpr float pi = 3.1415927f;
constexpr float degRad = pi / 180.0f;
constexpr float radDeg = 180.0f / pi;
float Atan2Deg(float y, float x);
// An angle in radians brought into -pi..pi by one turn at most, as the constraints do.
float WrapOnce(float radians);
float Sign(float v);
} // namespace SpineMath
