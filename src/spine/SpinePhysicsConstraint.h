#pragma once

#include <string>

class SpineSkeleton;

enum class SpinePhysics
{
    None,   // physics is not applied
    Reset,  // the simulation starts afresh
    Update, // the simulation advances by the skeleton's clock
    Pose    // the last simulated offsets are applied without advancing
};

// Springs a bone's position, rotation, scale and shear so it lags and sways behind how
// the animation moves it, simulated in fixed steps.
struct SpinePhysicsConstraintData
{
    std::string name;
    int order = 0;
    bool skinRequired = false;
    int bone = 0;
    float x = 0, y = 0, rotate = 0, scaleX = 0, shearX = 0; // how strongly each is moved
    float limit = 5000;     // the furthest the bone is dragged in one second
    float step = 1.0f / 60; // seconds per simulation step
    float inertia = 1, strength = 100, damping = 1, massInverse = 1, wind = 0, gravity = 0, mix = 1;
    bool inertiaGlobal = false, strengthGlobal = false, dampingGlobal = false, massGlobal = false;
    bool windGlobal = false, gravityGlobal = false, mixGlobal = false;
};

struct SpinePhysicsConstraint
{
    const SpinePhysicsConstraintData* data = nullptr;
    float inertia = 1, strength = 100, damping = 1, massInverse = 1, wind = 0, gravity = 0, mix = 1;
    bool active = false;

    void SetToSetupPose();
    // Forgets the motion so far; the next update starts from where the bone is.
    void Reset(const SpineSkeleton& skeleton);
    void Apply(SpineSkeleton& skeleton, SpinePhysics physics);

private:
    bool reset = true;
    float ux = 0, uy = 0, cx = 0, cy = 0, tx = 0, ty = 0;
    float xOffset = 0, xVelocity = 0, yOffset = 0, yVelocity = 0;
    float rotateOffset = 0, rotateVelocity = 0, scaleOffset = 0, scaleVelocity = 0;
    float remaining = 0, lastTime = 0;

    void Simulate(SpineSkeleton& skeleton);
};
