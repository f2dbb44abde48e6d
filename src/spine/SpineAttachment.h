#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SpineAtlasRegion;
struct SpineBone;
struct SpineSlot;
class SpineSkeleton;

enum class SpineAttachmentType
{
    Region,
    Mesh, // weighted or not; a linked mesh becomes one once its parent is found
    LinkedMesh,
    BoundingBox,
    Path,
    Clipping,
    Point
};

// Frame-by-frame images: the attachment shows one of `count` regions, named by its path
// followed by the frame's number.
struct SpineSequence
{
    int count = 1, start = 1, digits = 0, setupIndex = 0;
};

// One attachment of a skin. Regions and meshes carry geometry and texture coordinates;
// meshes, paths, clipping polygons and bounding boxes carry vertices that may be weighted
// to several bones; points only a place.
class SpineAttachment
{
public:
    SpineAttachmentType type = SpineAttachmentType::Region;
    bool linked = false;         // read as a linked mesh
    bool legacyWeighted = false; // read from an older weighted-mesh type
    int id = 0;                  // unique within the skeleton data
    std::string name;
    std::string path; // the atlas region's name (without a sequence's number)
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const SpineAtlasRegion* region = nullptr;

    // Region attachments, in skeleton units; points use x, y and rotation.
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
    float width = 32.0f, height = 32.0f;

    // Vertices. Weighted: bones holds, per vertex, its bone count and then that many bone
    // indices, and vertices holds x, y, weight per bone; otherwise vertices holds x, y
    // per vertex in the slot's bone's space.
    bool weighted = false;
    int vertexCount = 0;
    std::vector<int> bones;
    std::vector<float> vertices;
    std::vector<float> regionUVs; // meshes: 0..1 over the original image, v down
    std::vector<uint32_t> triangles;
    std::string parentMesh, parentSkin; // linked meshes
    bool parentTimelines = true;        // a linked mesh follows its parent's deform keys
    // Whose deform and sequence keys apply: itself, or the mesh a linked mesh follows.
    const SpineAttachment* timelineAttachment = nullptr;

    int endSlot = -1;                          // clipping: the last slot it cuts
    bool closed = false, constantSpeed = true; // paths
    std::vector<float> lengths;                // paths: length up to the end of each curve

    bool hasSequence = false;
    SpineSequence sequence;

    // Page texture coordinates: four for a region (bottom left, top left, top right,
    // bottom right), one per vertex for a mesh; those of the setup frame of a sequence.
    std::vector<float> uvs;

    bool IsDrawn() const;
    bool IsVertexAttachment() const; // meshes, paths, clipping and bounding boxes
    // Two floats per vertex: four for a region, vertexCount for the others.
    int WorldVertexCount() const;
    // How many floats a deform key holds for it.
    int DeformLength() const;
    // The whole attachment as posed on the slot: a region's corners for the frame shown,
    // vertices moved by the slot's deform keys.
    void ComputeWorldVertices(const SpineSkeleton& skeleton, const SpineSlot& slot,
                              float* out) const;
    // Floats [start, start + count) of the world vertices of a vertex attachment.
    void ComputeWorldVertices(const SpineSkeleton& skeleton, const SpineSlot& slot, int start,
                              int count, float* out) const;
    // Without deform keys, the setup frame, on the given bone.
    void ComputeWorldVertices(const SpineSkeleton& skeleton, const SpineBone& bone,
                              float* out) const;

    // The sequence frame a slot shows (-1: none), its region and texture coordinates.
    int FrameIndex(int sequenceIndex) const;
    const SpineAtlasRegion* FrameRegion(int sequenceIndex) const;
    const float* FrameUVs(int sequenceIndex) const;
    // The atlas region names of a sequence's frames, in order.
    std::vector<std::string> FramePaths() const;

    // Texture coordinates from the region (none: a unit square), page size in pixels;
    // for a sequence, one region per frame.
    void UpdateUVs(int pageWidth, int pageHeight);
    void SetFrameRegion(int frame, const SpineAtlasRegion* region, int pageWidth, int pageHeight);
    // Takes the geometry of the mesh this linked mesh follows.
    void CopyGeometryFrom(const SpineAttachment& parent);

private:
    struct Frame
    {
        const SpineAtlasRegion* region = nullptr;
        std::vector<float> uvs;
        float quad[8] = {};
    };
    float quad[8] = {};        // region corners in the bone's space, setup frame
    std::vector<Frame> frames; // per sequence frame
    void FrameGeometry(const SpineAtlasRegion* r, int pageWidth, int pageHeight,
                       std::vector<float>& frameUVs, float* frameQuad) const;
    void VertexWorld(const SpineSkeleton& skeleton, const SpineBone& bone,
                     const std::vector<float>* deform, int start, int count, float* out) const;
};
