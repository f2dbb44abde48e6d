#pragma once

#include <QJsonObject>

#include <memory>
#include <string>

class SpineAttachment;
class SpineSkeletonData;

// Reads one attachment of a skin, in any of the types the skeleton files have used.
// Throws SpineFormatError for a value that does not fit.
class SpineAttachmentReader
{
public:
    SpineAttachmentReader(const SpineSkeletonData& data, float scale) : data(data), scale(scale) {}
    std::unique_ptr<SpineAttachment> Read(const QJsonObject& map, const std::string& key) const;

    static constexpr int maxVertices = 1 << 22;
    static constexpr int maxFrames = 1 << 16;

private:
    const SpineSkeletonData& data;
    float scale;

    void ReadRegion(const QJsonObject& map, SpineAttachment& a) const;
    void ReadMesh(const QJsonObject& map, SpineAttachment& a, bool forceWeighted) const;
    void ReadLinkedMesh(const QJsonObject& map, SpineAttachment& a) const;
    void ReadWeightedVertices(const QJsonArray& values, SpineAttachment& a) const;
    void ReadTriangles(const QJsonObject& map, SpineAttachment& a) const;
    static void ReadSequence(const QJsonObject& map, SpineAttachment& a);
    // Vertices of paths, clipping polygons and bounding boxes: "vertexCount" of them.
    void ReadVertices(const QJsonObject& map, SpineAttachment& a) const;
    void ReadPath(const QJsonObject& map, SpineAttachment& a) const;
};
