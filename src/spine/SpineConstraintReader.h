#pragma once

#include <QJsonObject>

class SpineSkeletonData;

// Reads a skeleton file's IK, transform, path and physics constraints, after its bones
// and slots. Throws SpineFormatError for a constraint that names what is not there,
// moves its own target, or holds a value that cannot be used.
class SpineConstraintReader
{
public:
    SpineConstraintReader(SpineSkeletonData& data, float scale, int majorVersion)
        : data(data), scale(scale), majorVersion(majorVersion)
    {
    }
    void Read(const QJsonObject& root);

    static constexpr int maxConstraints = 100000;

private:
    SpineSkeletonData& data;
    float scale;
    int majorVersion;

    void ReadIk(const QJsonObject& map);
    void ReadTransform(const QJsonObject& map);
    void ReadPath(const QJsonObject& map);
    void ReadPhysics(const QJsonObject& map);
    int Bone(const QJsonObject& map, const char* key, const std::string& what) const;
    std::vector<int> Bones(const QJsonObject& map, const std::string& what) const;
    // A constraint whose target follows a bone it moves would chase itself.
    void CheckNotMovedByItself(const std::vector<int>& bones, int targetBone,
                               const std::string& what) const;
};
