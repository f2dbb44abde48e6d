/*
 * Turns one skeleton file and its atlas into a single line of compact JSON: counts, names, missing
 * regions and the pose at rest. The atlas is loaded first, since the skeleton reader is given it
 * to look regions up in. Once both are loaded, small helpers each turn one part of the data into a
 * JSON value and change nothing in it. If either load fails, no helper runs: the result is empty
 * text with a reason, which the printing function turns into exit status 1.
 */
#include "SpineInfo.h"

#include "SpineAtlas.h"
#include "SpineData.h"
#include "SpineJsonReader.h"
#include "SpineSkeleton.h"
#include "SpineSkeletonData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ostream>

namespace
{

// Counts entries skin by skin, so a slot filled in two skins adds two. Kinds that never occur are
// still reported, as 0.
QJsonObject AttachmentCounts(const SpineSkeletonData& data)
{
    // Indexed by the enumerators below, whose last, Point, is 7. A new kind needs a larger array,
    // an enumerator, a branch and an output key together.
    int counts[8] = {};
    enum
    {
        Region,
        Mesh,
        Weighted,
        Linked,
        Box,
        Path,
        Clipping,
        Point
    };
    for (const auto& skin : data.skins)
        for (const auto& entry : skin->attachments)
        {
            const SpineAttachment& a = *entry.second;
            // Tested before the type, so a linked mesh counts once, under linkedMesh, whether
            // weighted or not. One plain, one weighted and one linked mesh give 1, 1 and 1.
            if (a.linked)
                ++counts[Linked];
            else if (a.type == SpineAttachmentType::Region)
                ++counts[Region];
            else if (a.type == SpineAttachmentType::Mesh)
                ++counts[a.weighted ? Weighted : Mesh];
            else if (a.type == SpineAttachmentType::BoundingBox)
                ++counts[Box];
            else if (a.type == SpineAttachmentType::Path)
                ++counts[Path];
            else if (a.type == SpineAttachmentType::Clipping)
                ++counts[Clipping];
            else if (a.type == SpineAttachmentType::Point)
                ++counts[Point];
        }
    return {{"region", counts[Region]},         {"mesh", counts[Mesh]},
            {"weightedMesh", counts[Weighted]}, {"linkedMesh", counts[Linked]},
            {"boundingBox", counts[Box]},       {"path", counts[Path]},
            {"clipping", counts[Clipping]},     {"point", counts[Point]}};
}

// Pages are listed with their sizes, but regions only as a number. The cast is needed because
// QJsonValue has no constructor for size_t.
QJsonObject AtlasInfo(const SpineAtlas& atlas)
{
    QJsonArray pages;
    for (const SpineAtlasPage& p : atlas.Pages())
        pages.append(QJsonObject{
            {"name", QString::fromStdString(p.name)}, {"width", p.width}, {"height", p.height}});
    return {{"pages", pages}, {"regions", static_cast<int>(atlas.Regions().size())}};
}

// Keyed by bone name: if two bones shared a name, the later one would replace the earlier.
QJsonObject SetupPose(const SpineSkeletonData& data)
{
    // At 0, 0, in skeleton units, with nothing but the bones' own setup values.
    SpineSkeleton skeleton(data);
    // The order matters: world values are worked out from the local ones, so those must be set
    // first.
    skeleton.SetToSetupPose();
    skeleton.UpdateWorldTransform();
    QJsonObject pose;
    for (const SpineBone& b : skeleton.Bones())
        pose.insert(QString::fromStdString(b.data->name), QJsonObject{{"a", b.a},
                                                                      {"b", b.b},
                                                                      {"c", b.c},
                                                                      {"d", b.d},
                                                                      {"worldX", b.worldX},
                                                                      {"worldY", b.worldY}});
    return pose;
}

QJsonArray Names(const SpineSkeletonData& data)
{
    QJsonArray skins;
    for (const auto& skin : data.skins)
        skins.append(QString::fromStdString(skin->name));
    return skins;
}

QJsonArray Animations(const SpineSkeletonData& data)
{
    QJsonArray list;
    for (const SpineAnimation& a : data.animations)
        list.append(QJsonObject{{"name", QString::fromStdString(a.name)},
                                {"duration", static_cast<double>(a.duration)}});
    return list;
}

// An empty array means that every region was found; the key is written either way.
QJsonArray Missing(const std::vector<SpineMissingRegion>& missing)
{
    QJsonArray list;
    for (const SpineMissingRegion& m : missing)
        list.append(QJsonObject{{"skin", QString::fromStdString(m.skin)},
                                {"slot", QString::fromStdString(m.slot)},
                                {"attachment", QString::fromStdString(m.attachment)},
                                {"region", QString::fromStdString(m.region)}});
    return list;
}

} // namespace

// Success always yields at least the braces of an object, so empty text can only mean failure.
std::string SpineInfo::Describe(const std::string& jsonPath, std::string& error)
{
    const SpineHost host; // plain file reading, no textures
    // Declared before the reader, which gets a bare pointer to it, so that it is destroyed after
    // the reader.
    const std::unique_ptr<SpineAtlas> atlas =
        SpineAtlas::FromFile(SpineData::AtlasPathFor(jsonPath), host, error, false);
    if (!atlas)
        return {};
    SpineJsonReader reader(atlas.get());
    // Must be set before reading: a rig with missing regions can then still be described, with
    // those regions listed.
    reader.SetLenientRegions(true);
    const std::unique_ptr<SpineSkeletonData> data = reader.ReadFile(jsonPath, host);
    if (!data)
    {
        // The reader keeps its own reason, so it is copied out here; the atlas loader wrote
        // straight into error.
        error = reader.Error();
        return {};
    }
    // QJsonObject sorts its keys, so the output runs alphabetically from "animations", not in the
    // order written here.
    const QJsonObject info{{"version", QString::fromStdString(data->version)},
                           {"bones", static_cast<int>(data->bones.size())},
                           {"slots", static_cast<int>(data->slotList.size())},
                           {"skins", Names(*data)},
                           {"attachments", AttachmentCounts(*data)},
                           {"animations", Animations(*data)},
                           {"atlas", AtlasInfo(*atlas)},
                           {"missingRegions", Missing(reader.MissingRegions())},
                           {"setupPose", SetupPose(*data)}};
    return QJsonDocument(info).toJson(QJsonDocument::Compact).toStdString();
}

int SpineInfo::Print(const std::string& jsonPath, std::ostream& out, std::ostream& err)
{
    std::string error;
    const std::string text = Describe(jsonPath, error);
    if (text.empty())
    {
        err << "VantorCLI: " << jsonPath << ": " << error << std::endl;
        return 1;
    }
    out << text << std::endl;
    return 0;
}
