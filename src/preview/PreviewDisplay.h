#pragma once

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
};
