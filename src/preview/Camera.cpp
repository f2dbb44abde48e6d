/*
 * Keeps a world-space view whose height is set directly and whose width follows the viewport's
 * aspect ratio. The same rectangle serves the projection matrix and the mapping from pixels to
 * world positions.
 */
#include "Camera.h"

#include "TransformMatrix.h"
#include "Vector3D.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>

Camera::Camera() : width(2), height(2), pixelWidth(128), pixelHeight(128), centre(0, 0) {}

Camera::Camera(int w, int h) : width(2), height(2), pixelWidth(w), pixelHeight(h), centre(0, 0)
{
    width = GetAspectRatio() * height;
}

float Camera::GetAspectRatio() const
{
    // A viewport without height has no ratio of its own, so the current view's is used.
    if (pixelHeight == 0)
        return height != 0 ? width / height : 1.0f;
    return static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
}

void Camera::SetHeight(float h)
{
    height = h;
    width = GetAspectRatio() * h;
}

void Camera::Resize(int w, int h)
{
    // Taken before the pixel size changes, so collapsing to height 0 keeps the view's shape.
    const float previous = GetAspectRatio();
    pixelWidth = w;
    pixelHeight = h;
    width = (h != 0 ? GetAspectRatio() : previous) * height;
}

Vector2D Camera::GetPositionFromPixel(int px, int py, float rotationDegrees) const
{
    const float pw = pixelWidth > 0 ? static_cast<float>(pixelWidth) : 1.0f;
    const float ph = pixelHeight > 0 ? static_cast<float>(pixelHeight) : 1.0f;
    const float wx = centre.x - width / 2 + ((px + 0.5f) / pw) * width;
    // Pixel rows run downward and world y upward, hence the flip; the half aims at the pixel's
    // centre.
    const float wy = centre.y - height / 2 + (1 - (py + 0.5f) / ph) * height;
    TransformMatrix rotation;
    rotation.MakeRotationAboutZ(rotationDegrees * (-3.1416f) / 180.0f);
    Vector3D p(wx, wy, 0);
    p *= rotation;
    return Vector2D(p.x, p.y);
}

void Camera::SetOpenGLMatrices() const
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    auto* gl = context ? context->versionFunctions<QOpenGLFunctions_2_1>() : nullptr;
    if (!gl)
        return;
    gl->glMatrixMode(GL_PROJECTION);
    // glOrtho multiplies the current matrix, so it needs the identity first. The matrix mode is
    // left on projection.
    gl->glLoadIdentity();
    gl->glOrtho(GetLeftExtreme(), GetRightExtreme(), GetBottomExtreme(), GetTopExtreme(), -10, 10);
}

void Camera::Zoom(float dh)
{
    const float h = height + dh;
    // A step beyond the limits is refused whole, not clamped.
    if (h < 0.1f || h > 350.0f)
        return;
    SetHeight(h);
}

void Camera::Reset()
{
    centre = Vector2D(0, 0);
    SetHeight(2);
}
