#pragma once

#include "Image.h"

#include <QTemporaryDir>

#include <string>

// A temporary folder to write image-set members into.
class SetFolder
{
public:
    std::string Path(const std::string& name) const;
    // Writes a grey profile-like image (a lit dome) of that size under the name.
    std::string WriteProfile(const std::string& name, int width, int height, float lightX,
                             float lightY) const;
    std::string WriteGrey(const std::string& name, int width, int height, float value) const;
    // Opaque colour inside a disc, transparent outside.
    std::string WriteDiffuse(const std::string& name, int width, int height) const;
    // Hero_Left/Right/Top/Bottom (and Diffuse when asked) of one size.
    void WriteFourProfiles(const std::string& base, int width, int height, bool diffuse) const;
    bool Exists(const std::string& name) const;

private:
    QTemporaryDir dir;
};
