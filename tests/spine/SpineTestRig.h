#pragma once

#include "SpineAtlas.h"
#include "SpineJsonReader.h"
#include "SpineSkeletonData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

// A skeleton and atlas read from text, for the tests to pose.
struct TestRig
{
    std::unique_ptr<SpineAtlas> atlas;
    std::unique_ptr<SpineSkeletonData> data;
    std::string error;
};

inline TestRig ReadRig(const std::string& json, const std::string& atlasText = "page.png\n")
{
    TestRig rig;
    rig.atlas = SpineAtlas::FromText(atlasText, "", SpineHost(), rig.error);
    if (!rig.atlas)
        return rig;
    SpineJsonReader reader(rig.atlas.get());
    rig.data = reader.Read(json);
    rig.error = reader.Error();
    return rig;
}

// A folder holding a skeleton's .json and .atlas, as an artist's export would.
class RigFolder
{
public:
    std::string Write(const std::string& name, const std::string& text)
    {
        QFile file(dir.filePath(QString::fromStdString(name)));
        file.open(QIODevice::WriteOnly);
        file.write(text.data(), static_cast<qint64>(text.size()));
        return file.fileName().toStdString();
    }
    // Writes name.json and name.atlas; returns the .json's path.
    std::string WriteRig(const std::string& name, const std::string& json, const std::string& atlas)
    {
        Write(name + ".atlas", atlas);
        return Write(name + ".json", json);
    }
    std::string Path(const std::string& name) const
    {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }

private:
    QTemporaryDir dir;
};

// Two bones in a chain, and an animation turning the upper one from 0 to 60 degrees
// over one second.
inline const char* TwoBoneChain()
{
    return R"({
 "skeleton": {"spine": "4.0.64"},
 "bones": [
  {"name": "upper", "x": 10, "y": 20, "rotation": 30, "length": 100},
  {"name": "lower", "parent": "upper", "x": 100, "rotation": 60, "length": 50}
 ],
 "animations": {
  "bend": {"bones": {"upper": {"rotate": [{"value": 0}, {"time": 1, "value": 60}]}}},
  "still": {"bones": {"lower": {"rotate": [{"value": 0}]}}}
 }
})";
}
