/*
 * Writes synthetic image-set members into a temporary folder that is removed with the object. The
 * single-image writers compute pixels from a formula, save under Path(name) and return that path,
 * ready to pass to a loader. WriteFourProfiles combines them into a set lit from four sides.
 */
#include "SetFolder.h"

#include "ProcessorFixture.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

std::string SetFolder::Path(const std::string& name) const
{
    return dir.path().toStdString() + "/" + name;
}

std::string SetFolder::WriteProfile(const std::string& name, int width, int height, float lightX,
                                    float lightY) const
{
    auto image = MakeProfile(width, height,
                             [=](int x, int y)
                             {
                                 // Pixel centres map to -1..1 with v pointing up: a width of 4
                                 // gives u = -0.75, -0.25, 0.25 and 0.75.
                                 const float u = 2.0f * (x + 0.5f) / width - 1,
                                             v = 1 - 2.0f * (y + 0.5f) / height;
                                 const float r2 = u * u + v * v;
                                 // With lightX 1 and lightY 0, brightness rises from the middle to
                                 // the right rim, and the left half clamps to 0.
                                 return r2 < 1 ? std::max(0.0f, u * lightX + v * lightY) : 0.0f;
                             });
    image->SaveToDisk(Path(name));
    return Path(name);
}

std::string SetFolder::WriteGrey(const std::string& name, int width, int height, float value) const
{
    MakeProfile(width, height, [value](int, int) { return value; })->SaveToDisk(Path(name));
    return Path(name);
}

std::string SetFolder::WriteDiffuse(const std::string& name, int width, int height) const
{
    auto image = MakeImage(width, height,
                           [=](int x, int y)
                           {
                               const float u = 2.0f * (x + 0.5f) / width - 1,
                                           v = 1 - 2.0f * (y + 0.5f) / height;
                               // Alpha uses the same disc as WriteProfile, so the outlines agree
                               // at equal sizes.
                               return Colour(0.8f, 0.5f, 0.3f, u * u + v * v < 1 ? 1.0f : 0.0f);
                           });
    image->SaveToDisk(Path(name));
    return Path(name);
}

void SetFolder::WriteFourProfiles(const std::string& base, int width, int height,
                                  bool diffuse) const
{
    // The light vector points towards the light, and v is up, so Top is (0, 1).
    WriteProfile(base + "_Left.png", width, height, -1, 0);
    WriteProfile(base + "_Right.png", width, height, 1, 0);
    WriteProfile(base + "_Top.png", width, height, 0, 1);
    WriteProfile(base + "_Bottom.png", width, height, 0, -1);
    if (diffuse)
        WriteDiffuse(base + "_Diffuse.png", width, height);
}

bool SetFolder::Exists(const std::string& name) const
{
    return QFileInfo::exists(QString::fromStdString(Path(name)));
}
