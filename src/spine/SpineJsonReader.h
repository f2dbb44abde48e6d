#pragma once

#include "SpineHost.h"
#include "SpineJsonKeyOrder.h"
#include "SpineSkeletonData.h"

#include <QJsonObject>

#include <memory>
#include <string>
#include <vector>

class SpineAtlas;

// Reads skeleton files of versions 3.x and 4.x into skeleton data, finding each drawn
// attachment's region in the atlas. A file that does not fit gives no data and a reason.
class SpineJsonReader
{
public:
    explicit SpineJsonReader(const SpineAtlas* atlas) : atlas(atlas) {}

    // Skeleton units per world unit are divided by this: 0.5 halves every length.
    void SetScale(float s) { scale = s; }
    // When lenient, an attachment whose region the atlas lacks is listed, not a failure.
    void SetLenientRegions(bool lenient) { lenientRegions = lenient; }

    std::unique_ptr<SpineSkeletonData> ReadFile(const std::string& path, const SpineHost& host);
    std::unique_ptr<SpineSkeletonData> Read(const std::string& json);

    const std::string& Error() const { return error; }
    const std::vector<SpineMissingRegion>& MissingRegions() const { return missing; }

    static constexpr int maxBones = 100000;
    static constexpr int maxSlots = 100000;

private:
    const SpineAtlas* atlas;
    float scale = 1.0f;
    bool lenientRegions = false;
    std::string error;
    std::vector<SpineMissingRegion> missing;
    int majorVersion = 4;
    SpineJsonKeyOrder keyOrder; // of the file being read

    std::unique_ptr<SpineSkeletonData> Parse(const QJsonObject& root);
    void ReadHeader(const QJsonObject& root, SpineSkeletonData& data);
    void ReadBones(const QJsonObject& root, SpineSkeletonData& data) const;
    void ReadSlots(const QJsonObject& root, SpineSkeletonData& data) const;
    void ReadSkins(const QJsonObject& root, SpineSkeletonData& data) const;
    // path: where slotList sits in the file.
    void ReadSkinAttachments(const QJsonObject& slotList, const std::string& path,
                             SpineSkeletonData& data, SpineSkin& skin) const;
    void ReadAnimations(const QJsonObject& root, SpineSkeletonData& data) const;
    void ReadSkinParts(const QJsonObject& skinObject, const SpineSkeletonData& data,
                       SpineSkin& skin) const;
    SpineInherit ReadInherit(const QJsonObject& bone) const;
    static void NumberAttachments(SpineSkeletonData& data);
    void ResolveLinkedMeshes(SpineSkeletonData& data) const;
    void BindRegions(SpineSkeletonData& data);
};
