#pragma once

#include <QDir>

// Writes the example skeleton's atlas page (ExampleRig.png), its diffuse companion and
// its four lighting profiles into dir. The region layout matches
// resources/Examples/ExampleRig.atlas: "body" at 0,0 and "tail" at 64,0.
bool WriteExampleRig(const QDir& dir);
