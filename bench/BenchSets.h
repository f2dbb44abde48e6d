#pragma once

#include "ImageProcessor.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

// A size x size set lit as a dome: four lighting profiles, a diffuse map of 48 flat
// colours with transparent pixels scattered through it, and a flow map of rings.
// Every other slot holds its blank.
std::unique_ptr<ImageProcessor> MakeBenchSet(int size);

// The profiles of the bench set as files, and the maps a run writes beside them.
class ProfileFolder
{
public:
    explicit ProfileFolder(int size);
    std::string Source() const { return Base() + "_Left.png"; }
    void RemoveMaps() const;

private:
    std::string Base() const { return dir.path().toStdString() + "/Bench"; }
    QTemporaryDir dir;
};
