#pragma once

// What a left-button stroke does in the depth editor.
enum class DepthEditMode
{
    PaintSelection = 1, // a negative painting intensity deselects
    AddEdges = 2,
    RemoveEdges = 3,
};
