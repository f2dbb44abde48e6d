#pragma once

// The selectable sprite programs; the value indexes the ShaderLibrary's program table and
// equals the shader chooser's item index.
enum ShaderEnum
{
    StandardPhong = 0,
    CelPalette = 1,
    PhongWard = 2,
    DepthEditing = 3,
    PhongSpine = 4
};

constexpr int ShaderProgramCount = 5;
