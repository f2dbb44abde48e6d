/*
 * Records for each image set, as two bit masks with one bit per ImageType, which maps were
 * generated and which of those still await saving. Marking a map generated sets both bits, saving
 * clears the second and forgetting a slot clears both. The queries read the masks in the fixed
 * generation order and use a table of direct inputs to find what a changed picture affects.
 */
#include "SessionMaps.h"

#include <algorithm>

namespace
{
unsigned Bit(ImageType type)
{
    return 1u << ToIndex(type);
}

// Direct inputs only; GeneratedFrom follows the longer chains. A type outside the table yields 0,
// so it is never picked for regeneration.
unsigned InputsOf(ImageType map)
{
    switch (map)
    {
    case ImageType::Normal:
        // The diffuse map masks normals from profiles and is the picture of the others.
        return Bit(ImageType::Top) | Bit(ImageType::Bottom) | Bit(ImageType::Left) |
               Bit(ImageType::Right) | Bit(ImageType::Front) | Bit(ImageType::Diffuse);
    case ImageType::Specular:
        return Bit(ImageType::Diffuse);
    case ImageType::Depth:
        return Bit(ImageType::Normal);
    case ImageType::AO:
        return Bit(ImageType::Depth);
    case ImageType::Palette:
        return Bit(ImageType::Diffuse);
    case ImageType::Index:
        return Bit(ImageType::Palette) | Bit(ImageType::Diffuse);
    case ImageType::Anisotropy:
        return Bit(ImageType::Flow);
    default:
        return 0;
    }
}

unsigned CoveredBy(ImageType written)
{
    if (written == ImageType::NormalOpacity)
        return Bit(ImageType::Normal);
    if (written == ImageType::NormalDepth)
        return Bit(ImageType::Normal) | Bit(ImageType::Depth);
    return Bit(written);
}
} // namespace

const std::vector<ImageType>& SessionMaps::GenerationOrder()
{
    // Each map stands after the maps it is made from: Depth after Normal, AO after Depth, Index
    // after Palette. GeneratedFrom needs this to finish in one pass.
    static const std::vector<ImageType> order = {
        ImageType::Normal, ImageType::Depth,      ImageType::AO,      ImageType::Palette,
        ImageType::Index,  ImageType::Anisotropy, ImageType::Specular};
    return order;
}

void SessionMaps::Reset(int setCount)
{
    sets.assign(static_cast<std::size_t>(std::max(setCount, 0)), SetMaps());
}

// Grows the list for a set beyond its end; a negative set gives null and the callers do nothing.
// The const overload never grows it.
SessionMaps::SetMaps* SessionMaps::At(int set)
{
    if (set < 0)
        return nullptr;
    if (set >= static_cast<int>(sets.size()))
        sets.resize(static_cast<std::size_t>(set) + 1);
    return &sets[static_cast<std::size_t>(set)];
}

const SessionMaps::SetMaps* SessionMaps::At(int set) const
{
    if (set < 0 || set >= static_cast<int>(sets.size()))
        return nullptr;
    return &sets[static_cast<std::size_t>(set)];
}

void SessionMaps::MarkGenerated(int set, ImageType map)
{
    if (SetMaps* maps = At(set))
    {
        maps->generated |= Bit(map);
        maps->unsaved |= Bit(map);
    }
}

void SessionMaps::MarkSaved(int set, ImageType written)
{
    // The generated bit stays, so a saved map is still regenerated when an input changes.
    if (SetMaps* maps = At(set))
        maps->unsaved &= ~CoveredBy(written);
}

void SessionMaps::Forget(int set, ImageType slot)
{
    if (SetMaps* maps = At(set))
    {
        maps->generated &= ~Bit(slot);
        maps->unsaved &= ~Bit(slot);
    }
}

bool SessionMaps::IsGenerated(int set, ImageType map) const
{
    const SetMaps* m = At(set);
    return m && (m->generated & Bit(map));
}

bool SessionMaps::AnyUnsaved() const
{
    return std::any_of(sets.begin(), sets.end(), [](const SetMaps& m) { return m.unsaved != 0; });
}

std::vector<ImageType> SessionMaps::Unsaved(int set) const
{
    std::vector<ImageType> maps;
    if (const SetMaps* m = At(set))
        for (ImageType type : GenerationOrder())
            if (m->unsaved & Bit(type))
                maps.push_back(type);
    return maps;
}

std::vector<ImageType> SessionMaps::GeneratedFrom(int set, ImageType input) const
{
    std::vector<ImageType> maps;
    const SetMaps* m = At(set);
    if (!m)
        return maps;
    // Starts as the input and gains each map picked. With Normal, Depth and AO generated, a
    // changed Diffuse picks Normal, then Depth through Normal, then AO through Depth; were Depth
    // not generated, AO would be left out too.
    unsigned changed = Bit(input);
    for (ImageType type : GenerationOrder())
    {
        if ((m->generated & Bit(type)) && (InputsOf(type) & changed))
        {
            maps.push_back(type);
            changed |= Bit(type);
        }
    }
    return maps;
}
