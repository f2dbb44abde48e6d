#pragma once

// The part of the maps the sprite shows, in texture coordinates (v down): all of them, or
// one frame of a sprite sheet while its frames play.
struct TextureWindow
{
    float u0 = 0;
    float v0 = 0;
    float u1 = 1;
    float v1 = 1;

    bool IsWhole() const { return u0 == 0 && v0 == 0 && u1 == 1 && v1 == 1; }
    bool operator==(const TextureWindow& o) const
    {
        return u0 == o.u0 && v0 == o.v0 && u1 == o.u1 && v1 == o.v1;
    }
    float U(float s) const { return u0 + s * (u1 - u0); }
    float V(float t) const { return v0 + t * (v1 - v0); }
};

// How the sprite is shown: view size, geometry, rotation and the map options.
struct PreviewDisplay
{
    bool renderAtNativeResolution = false;
    int viewWidth = 128;
    int viewHeight = 128;
    // Device pixels per widget pixel, for the viewport.
    double pixelRatio = 1;
    bool tiled = false;
    float depthMultiplier = 4.0f;
    float rotation = 0;
    bool drawAsMesh = false;
    bool showDepthContours = false;
    bool depthEditing = false;
    bool textureFiltering = false;
    bool normalsFlippedY = false;
    // Ignored while depth editing, whose brush works on the whole map.
    TextureWindow window;
};
