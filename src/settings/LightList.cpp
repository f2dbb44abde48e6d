/*
 * Compares lights field by field and changes the list while keeping it between one light and
 * MaxLights; Duplicate goes through Add, so the upper limit is tested in one place.
 */
#include "LightList.h"

bool Light::operator==(const Light& o) const
{
    // Exact: Colour's own comparison forgives small differences.
    const Colour& c = colour;
    return type == o.type && position.x == o.position.x && position.y == o.position.y &&
           position.z == o.position.z && c.r == o.colour.r && c.g == o.colour.g &&
           c.b == o.colour.b && c.a == o.colour.a && intensity == o.intensity &&
           attenuation == o.attenuation && radius == o.radius && on == o.on &&
           castsShadows == o.castsShadows;
}

int LightList::Add(const Light& light)
{
    if (Full())
        return -1;
    lights.push_back(light);
    return Count() - 1;
}

int LightList::Duplicate(int index)
{
    if (!Has(index))
        return -1;
    // Copied first: push_back may move the element the reference points at.
    const Light copy = lights[static_cast<std::size_t>(index)];
    return Add(copy);
}

bool LightList::Remove(int index)
{
    // Keeping the last light is what lets First() call front() without a check.
    if (!Has(index) || Count() == 1)
        return false;
    // Lights after this one move down an index.
    lights.erase(lights.begin() + index);
    return true;
}
