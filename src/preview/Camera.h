#pragma once

#include "Vector2D.h"

// The preview's orthographic 2D view: pixels to world units, the projection, pan and zoom.
// Plain value type; only SetOpenGLMatrices touches GL.
class Camera
{
public:
    float width;
    float height;
    int pixelWidth;
    int pixelHeight;
    Vector2D centre;

    Camera();
    Camera(int w, int h);

    // With a pixel height of 0 (a collapsed widget) the previous ratio, width / height.
    float GetAspectRatio() const;
    void SetHeight(float h);
    void Resize(int w, int h);
    Vector2D GetPositionFromPixel(int px, int py, float rotationDegrees) const;
    float GetLeftExtreme() const { return centre.x - width / 2; }
    float GetRightExtreme() const { return centre.x + width / 2; }
    float GetBottomExtreme() const { return centre.y - height / 2; }
    float GetTopExtreme() const { return centre.y + height / 2; }
    // Leaves the projection stack selected.
    void SetOpenGLMatrices() const;
    void Pan(Vector2D d) { centre += d; }
    void Zoom(float dh);
    void Reset();
};
