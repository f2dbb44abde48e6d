// The core's depth-editing operations and the mouse reaching the editor.
#include "DepthEditor.h"
#include "LightingPreview.h"
#include "ProcessorFixture.h"
#include "SetFolder.h"
#include "VantorCore.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test a core with a 32 by 32 normal map and a 400 by 400 preview, from which depth
// editing can be switched on.
class DepthEditingCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.WriteFourProfiles("Hero", 32, 32, false);
        // Naming one member is enough: the other profiles are picked up from the same folder.
        ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("Hero_Left.png")}));
        ASSERT_TRUE(core.AttemptNormalGeneration());
        preview.Resize(400, 400);
        core.ResetCamera();
    }
    // Dereferences without a check, so a test must switch editing on before its first use.
    DepthEditor& Editor() { return *core.GetCurrentDepthEditor(); }
    // The selection under widget pixel (x, y).
    float SelectedAt(int x, int y)
    {
        // Goes from widget pixel to world position to map pixel, then to a row-major index: map
        // pixel (3, 2) is element 3 + 2 * 32 = 67.
        const Vector2D world = preview.camera.GetPositionFromPixel(x, y, 0);
        const DepthEditor::CursorPixel p = DepthEditor::MapCursor(world, 32, 32);
        return Editor().GetSelection()[static_cast<std::size_t>(p.px + p.py * 32)];
    }

    SetFolder folder;
    VantorCore core{TestResourcePath()};
    // Initialised from the core, so it must stay declared below it.
    LightingPreview& preview = *core.GetLightingPreviewPointer();
};
} // namespace

TEST_F(DepthEditingCoreTest, EditingOnGivesAnEditorAndTheForwardersReachIt)
{
    EXPECT_FALSE(core.HasDepthEditor());
    core.ShiftSelectionForward(1); // nothing to act on: no effect, no crash
    core.SetDepthEditingState(true);
    ASSERT_TRUE(core.HasDepthEditor());
    // The set brought no depth map and none was generated, yet the depth slot counts as filled
    // once editing is on.
    EXPECT_TRUE(core.HasNonDefaultImageOfType(ImageType::Depth));

    core.DisableFalloffByDepth();
    core.SetFalloffByDepth(0.3f);
    EXPECT_FLOAT_EQ(Editor().GetDepthBand(), 0.3f);
    core.DisableFalloffByDepth();
    // A band of -1 marks the falloff as switched off.
    EXPECT_FLOAT_EQ(Editor().GetDepthBand(), -1);
    core.SetPaintingIntensity(-0.5f);
    core.SetDepthEditorMode(DepthEditMode::RemoveEdges);
    EXPECT_FLOAT_EQ(Editor().GetPaintIntensity(), -0.5f);
    EXPECT_EQ(Editor().GetMode(), DepthEditMode::RemoveEdges);

    core.SetDepthEditorMode(DepthEditMode::PaintSelection);
    core.SetPaintingIntensity(1);
    // The last argument is false for a press and true for a release. (200, 200) is the centre of
    // the preview, so the stroke lands on the map.
    core.ReceiveMouseButton(200, 200, 0, false);
    core.ReceiveMouseButton(200, 200, 0, true);
    core.ShiftSelectionForward(0.5f);
    ASSERT_EQ(Editor().HistoryPosition(), 1);
    EXPECT_TRUE(core.HasDepthBeenEdited());

    // Undo and redo act only while editing.
    core.SetDepthEditingState(false);
    // The position stays at 1, which also shows that leaving the editing state keeps the editor
    // and its history.
    core.UndoDepthCommand();
    EXPECT_EQ(Editor().HistoryPosition(), 1);
    core.SetDepthEditingState(true);
    core.UndoDepthCommand();
    EXPECT_EQ(Editor().HistoryPosition(), 0);
    core.RedoDepthCommand();
    EXPECT_EQ(Editor().HistoryPosition(), 1);
}

TEST_F(DepthEditingCoreTest, DragPaintsWhereThePreviousEventWas)
{
    core.SetDepthEditingState(true);
    // A brush this small cannot reach from (100, 200) to (300, 200), so a value at the second
    // point must come from a dab there.
    core.SetSolidPaintingRadius(1);
    core.SetPaintingFalloffDistance(1);
    core.ReceiveMousePosition(100, 200);
    core.ReceiveMouseButton(100, 200, 0, false);
    EXPECT_FLOAT_EQ(SelectedAt(100, 200), 1); // the press paints once
    core.ReceiveMousePosition(300, 200);
    EXPECT_FLOAT_EQ(SelectedAt(300, 200), 0); // this move painted at (100, 200)
    core.ReceiveMousePosition(310, 200);
    EXPECT_FLOAT_EQ(SelectedAt(300, 200), 1);
    // Press, moves and release count as one stroke and so make a single history entry.
    core.ReceiveMouseButton(310, 200, 0, true);
    EXPECT_EQ(Editor().HistoryCount(), 1);
    EXPECT_FALSE(Editor().IsStrokeActive());

    // Not editing: the press moves the light and the editor hears nothing.
    core.SetDepthEditingState(false);
    core.ReceiveMouseButton(250, 250, 0, false);
    core.ReceiveMouseButton(250, 250, 0, true);
    EXPECT_EQ(Editor().HistoryCount(), 1);
}
