#pragma once

#include "ImageType.h"

#include <vector>

// Which maps of each loaded set this session generated, and which of those are not saved
// yet: what a changed input regenerates and what closing the window would lose.
class SessionMaps
{
public:
    void Reset(int setCount);
    void MarkGenerated(int set, ImageType map);
    // `written` may be a composed output; it covers the maps it contains.
    void MarkSaved(int set, ImageType written);
    // The slot now holds a file or its blank, not a generated map.
    void Forget(int set, ImageType slot);

    bool IsGenerated(int set, ImageType map) const;
    bool AnyUnsaved() const;
    std::vector<ImageType> Unsaved(int set) const;
    // Generated maps of `set` that derive, directly or not, from `input`, in the order
    // they must be regenerated.
    std::vector<ImageType> GeneratedFrom(int set, ImageType input) const;

    // The generated maps in dependency order.
    static const std::vector<ImageType>& GenerationOrder();

private:
    struct SetMaps
    {
        unsigned generated = 0;
        unsigned unsaved = 0;
    };
    SetMaps* At(int set);
    const SetMaps* At(int set) const;

    std::vector<SetMaps> sets;
};
