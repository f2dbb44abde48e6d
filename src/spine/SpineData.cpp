#include "SpineData.h"

#include "SpineAnimationState.h"
#include "SpineAtlas.h"
#include "SpineJsonReader.h"
#include "SpineSkeleton.h"
#include "SpineSkeletonData.h"

#include <algorithm>
#include <iostream>

const uint32_t SpineData::quadTriangles[6] = {0, 1, 2, 2, 3, 0};

SpineData::SpineData(const std::string& jsonPath, SpineHost host)
    : SpineData(jsonPath, std::move(host), std::cout)
{
}

SpineData::SpineData(const std::string& jsonPath, SpineHost host, std::ostream& out)
{
    Load(jsonPath, host, out);
}

// Members are released in reverse order: the state and skeleton before the data and
// the atlas they point into.
SpineData::~SpineData() = default;

std::string SpineData::AtlasPathFor(const std::string& jsonPath)
{
    const std::string stem = jsonPath.size() >= 4 ? jsonPath.substr(0, jsonPath.size() - 4) : "";
    return stem + "atlas";
}

void SpineData::Load(const std::string& jsonPath, const SpineHost& host, std::ostream& out)
{
    out << "Attempting to load a spine file with the filename: " << jsonPath << std::endl;
    const std::string atlasPath = AtlasPathFor(jsonPath);
    out << "Atlas name is " << atlasPath << std::endl;
    // Textures are asked for only once both files have read, so a broken skeleton
    // leaves the loaded image sets alone.
    std::unique_ptr<SpineAtlas> readAtlas = SpineAtlas::FromFile(atlasPath, host, error, false);
    if (!readAtlas)
    {
        out << error;
        return;
    }
    SpineJsonReader reader(readAtlas.get());
    reader.SetScale(worldScale);
    std::unique_ptr<SpineSkeletonData> data = reader.ReadFile(jsonPath, host);
    if (!data)
    {
        error = reader.Error();
        out << error;
        return;
    }
    readAtlas->CreateTextures();
    atlas = std::move(readAtlas);
    skeletonData = std::move(data);
    timeScale = 0.001f;
    out << "Loaded a spine thing with " << skeletonData->bones.size() << " bones!" << std::endl;
    skeleton = std::make_unique<SpineSkeleton>(*skeletonData);
    animationState = std::make_unique<SpineAnimationState>(*skeletonData);
    animationState->SetDefaultMix(mixDuration);
    if (!skeletonData->animations.empty())
        animationState->SetAnimation(0, &skeletonData->animations.front(), true);
    animationState->Apply(*skeleton);
    skeleton->UpdateWorldTransform();
}

void SpineData::Update(float dtMilliseconds)
{
    if (!skeleton)
        return;
    const float dt = playingBackwards ? -dtMilliseconds : dtMilliseconds;
    skeleton->time += dt;
    animationState->Update(dt * timeScale);
    animationState->Apply(*skeleton);
    skeleton->UpdateWorldTransform();
}

void SpineData::CollectDrawList(SpineDrawList& list) const
{
    list.items.clear();
    if (!skeleton)
        return;
    const std::vector<SpineSlot>& slotList = skeleton->Slots();
    size_t floats = 0;
    for (const SpineSlot& slot : slotList)
        if (slot.attachment && slot.attachment->IsDrawn())
            floats += 2 * static_cast<size_t>(slot.attachment->WorldVertexCount());
    list.positions.resize(floats);
    size_t at = 0;
    // The last slot in the draw order is the front-most; with the depth test on, the
    // first fragment at a pixel stays, so it is drawn first.
    for (size_t i = slotList.size(); i-- > 0;)
    {
        const SpineSlot& slot = slotList[i];
        const SpineAttachment* a = slot.attachment;
        if (!a || !a->IsDrawn())
            continue;
        SpineDrawItem item;
        item.vertexCount = a->WorldVertexCount();
        item.positions = list.positions.data() + at;
        a->ComputeWorldVertices(*skeleton, skeleton->Bones()[static_cast<size_t>(slot.bone)],
                                list.positions.data() + at);
        at += 2 * static_cast<size_t>(item.vertexCount);
        item.uvs = a->uvs.data();
        item.quad = a->type == SpineAttachmentType::Region;
        item.triangles = item.quad ? quadTriangles : a->triangles.data();
        item.triangleIndexCount = item.quad ? 6 : static_cast<int>(a->triangles.size());
        for (int k = 0; k < 4; ++k)
            item.colour[k] = slot.colour[k] * a->colour[k];
        item.page = a->region ? a->region->page : 0;
        list.items.push_back(item);
    }
}

std::vector<std::string> SpineData::GetSkinNames() const
{
    std::vector<std::string> names;
    if (skeletonData)
        for (const auto& skin : skeletonData->skins)
            names.push_back(skin->name);
    return names;
}

std::vector<std::string> SpineData::GetAnimationNames() const
{
    std::vector<std::string> names;
    if (skeletonData)
        for (const SpineAnimation& a : skeletonData->animations)
            names.push_back(a.name);
    return names;
}

void SpineData::SetAnimation(const std::string& name)
{
    if (animationState)
        animationState->SetAnimationByName(0, name, true);
}

void SpineData::SetSkin(const std::string& name)
{
    if (!skeleton || !skeleton->SetSkin(name))
        return;
    animationState->Apply(*skeleton);
    skeleton->UpdateWorldTransform();
}

void SpineData::SetPlaybackSpeed(float speed)
{
    timeScale = speed * 0.001f;
}

float SpineData::ValidMixDuration(float seconds)
{
    if (!(seconds > 0.0f))
        return 0.0f;
    return std::min(seconds, longestMixDuration);
}

void SpineData::SetMixDuration(float seconds)
{
    mixDuration = ValidMixDuration(seconds);
    if (animationState)
        animationState->SetDefaultMix(mixDuration);
}
