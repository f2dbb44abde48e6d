#pragma once

#include "SpineClipping.h"

#include <cstdint>
#include <vector>

class SpineAttachment;
class SpineSkeleton;

// One attachment as the drawer gets it: world positions and page texture coordinates,
// two floats per vertex, triangles indexing them, and the colour of slot and attachment.
// Where a clipping attachment cuts it, positions, uvs and triangles are what is left, and
// posedPositions and posedUVs the attachment before the cut.
struct SpineDrawItem
{
    const float* positions = nullptr;
    const float* uvs = nullptr;
    int vertexCount = 0;
    const uint32_t* triangles = nullptr;
    int triangleIndexCount = 0;
    bool quad = false; // a region: four corners, also listed as two triangles
    float colour[4] = {1, 1, 1, 1};
    bool hasDark = false; // the slot's two-colour tint
    float dark[3] = {0, 0, 0};
    int page = 0; // atlas page index
    int slot = -1;
    const SpineAttachment* attachment = nullptr;
    int frame = -1; // the sequence frame shown; -1: not a sequence
    bool clipped = false;
    const float* posedPositions = nullptr;
    const float* posedUVs = nullptr;
    int posedVertexCount = 0;
};

// An attachment the skeleton holds but does not draw, and why.
struct SpineOmittedItem
{
    enum Reason
    {
        InactiveBone, // its slot's bone is off for the current skin
        SlotAlphaZero,
        AttachmentAlphaZero,
        ClippedAway
    };
    int slot;
    const SpineAttachment* attachment;
    Reason reason;
};

// Everything the drawer needs for one frame. The pointers stay valid until the list is
// collected again or goes.
struct SpineDrawList
{
    std::vector<SpineDrawItem> items;
    std::vector<SpineOmittedItem> omitted;
    std::vector<float> positions;
    std::vector<float> clippedPositions, clippedUVs;
    std::vector<uint32_t> clippedTriangles;
    SpineClipper clipper;

    // The posed skeleton's regions and meshes from back to front, as drawn.
    void Collect(const SpineSkeleton& skeleton);
};
