// The processor's depth editor: when it exists, what it paints on, and the edges it lends
// to depth generation.
#include "DepthEditor.h"
#include "ImageProcessor.h"
#include "ProcessorFixture.h"
#include "ProcessorTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int size = 16;

class DepthEditingProcessorTest : public ProcessorTest
{
protected:
    // A dome of normals, so generated depth has a real spread.
    void SetDomeNormals()
    {
        processor.StoreImage(ImageType::Normal, MakeImage(size, size,
                                                          [](int x, int y)
                                                          {
                                                              Vector3D n((x - size / 2.0f) / size,
                                                                         (size / 2.0f - y) / size,
                                                                         1);
                                                              n.Normalise();
                                                              Colour c;
                                                              c.SetFromNormal(n);
                                                              return c;
                                                          }));
        processor.PopulateNormalArrayFromMap(false);
    }
    // The cursor in world units over the middle of the pixel row y, at x + u.
    static Vector2D At(float x, float y) { return Vector2D(x / size * 2 - 1, 1 - y * 2 / size); }
    // A wall of edges between columns 7 and 8, drawn by clicking each boundary.
    void DrawWall()
    {
        DepthEditor* editor = processor.GetDepthEditor();
        ASSERT_NE(editor, nullptr);
        editor->SetMode(DepthEditMode::AddEdges);
        for (int y = 0; y < size; ++y)
        {
            editor->LeftMouseClick(At(7.8f, y + 0.5f));
            editor->LeftMouseRelease();
        }
        ASSERT_TRUE(editor->GetEdges().Right(7, 3));
    }
    std::vector<float> GeneratedDepth(bool wall, bool respect)
    {
        if (wall)
            DrawWall();
        processor.GenerateDepthMapFromNormals(30, respect, 0.2f);
        return processor.DepthLevel(0);
    }
};
} // namespace

TEST_F(DepthEditingProcessorTest, DrawnEdgesCutGenerationOnlyWhenRespected)
{
    SetDomeNormals();
    processor.GenerateDepthMapFromNormals(30, false, 0.2f);
    const std::vector<float> plain = GeneratedDepth(false, true);
    const struct
    {
        const char* name;
        bool wall;
        bool respect;
        bool differs;
    } cases[] = {
        {"no edges drawn", false, true, false},
        {"edges drawn, not respected", true, false, false},
        {"edges drawn and respected", true, true, true},
        // Generation discarded the editor: its edges are gone with it.
        {"the next run has no edges left", false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> depth = GeneratedDepth(c.wall, c.respect);
        // The cut and uncut relaxations may round differently; a wall moves depth by far more.
        float largest = 0;
        for (std::size_t i = 0; i < depth.size(); ++i)
            largest = std::max(largest, std::fabs(depth[i] - plain[i]));
        EXPECT_EQ(largest > 0.01f, c.differs) << largest;
        ASSERT_NE(processor.GetDepthEditor(), nullptr);
        EXPECT_FALSE(processor.GetDepthEditor()->GetEdges().Right(7, 3));
        EXPECT_FALSE(processor.HasDepthBeenEdited());
    }
}

TEST_F(DepthEditingProcessorTest, EditorFollowsTheDepthMapAndItsShiftsRebuildTheImage)
{
    EXPECT_EQ(processor.GetSelectionTexture(), nullptr);
    EXPECT_EQ(processor.GetEdgeTexture(), nullptr);
    SetDomeNormals();
    processor.GenerateDepthMapFromNormals(10, false, 0.2f);
    DepthEditor* editor = processor.GetDepthEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(processor.GetSelectionTexture(), &editor->GetSelectionImage());
    EXPECT_EQ(processor.GetEdgeTexture(), &editor->GetEdgeImage());
    EXPECT_EQ(editor->Width(), size);

    // A second editor for the same size keeps the painted selection.
    editor->LeftMouseClick(At(8, 8));
    editor->LeftMouseRelease();
    processor.InitialiseDepthEditor();
    EXPECT_EQ(processor.GetDepthEditor(), editor);
    EXPECT_GT(editor->GetSelection()[8 + 8 * size], 0.0f);

    // A shift rebuilds the Depth image; its undo gives back the same bytes.
    const std::vector<Colour> before = processor.GetImage(ImageType::Depth)->ReadPixels();
    ASSERT_TRUE(editor->ShiftSelection(0.5f));
    EXPECT_NE(processor.GetImage(ImageType::Depth)->ReadPixels(), before);
    EXPECT_TRUE(processor.HasDepthBeenEdited());
    editor->Undo();
    EXPECT_EQ(processor.GetImage(ImageType::Depth)->ReadPixels(), before);
    processor.MarkDepthSaved();
    EXPECT_FALSE(processor.HasDepthBeenEdited());

    // Clearing the depth map takes its editor with it.
    processor.LoadDefaultImage(ImageType::Depth);
    EXPECT_EQ(processor.GetDepthEditor(), nullptr);

    // The batch tool's processors make none at all.
    processor.SetDepthEditorWanted(false);
    processor.GenerateDepthMapFromNormals(10, false, 0.2f);
    EXPECT_TRUE(processor.IsLoaded(ImageType::Depth));
    EXPECT_EQ(processor.GetDepthEditor(), nullptr);
}

// A patch pushed far past the map's range clips; every pixel outside the selection keeps
// its grey, whether the map was generated or loaded from a file.
TEST_F(DepthEditingProcessorTest, ShiftingAPatchChangesOnlyThePatchsGreys)
{
    const struct
    {
        const char* name;
        float amount; // per shift, four shifts
    } cases[] = {
        {"pushed back a lot", -3.0f},
        {"pulled forward a lot", 3.0f},
        {"pushed back a little", -0.05f},
    };
    for (const bool loaded : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (loaded ? ", loaded map" : ", generated map"));
            SetDomeNormals();
            processor.GenerateDepthMapFromNormals(10, false, 0.2f);
            if (loaded)
            {
                processor.StoreImage(ImageType::Depth, std::make_unique<Image>(
                                                           *processor.GetImage(ImageType::Depth)));
                processor.PopulateDepthArrayFromMap();
            }
            DepthEditor* editor = processor.GetDepthEditor();
            ASSERT_NE(editor, nullptr);
            editor->SetSolidRadius(1);
            editor->SetFalloffDistance(1);
            editor->LeftMouseClick(At(8, 8));
            editor->LeftMouseRelease();
            const std::vector<Colour> before = processor.GetImage(ImageType::Depth)->ReadPixels();
            const std::vector<float> fineBefore =
                processor.GetImage(ImageType::Depth)->ReadFineRed();
            for (int shift = 0; shift < 4; ++shift)
                ASSERT_TRUE(editor->ShiftSelection(c.amount));
            const std::vector<Colour> after = processor.GetImage(ImageType::Depth)->ReadPixels();
            const std::vector<float> fineAfter =
                processor.GetImage(ImageType::Depth)->ReadFineRed();
            int patch = 0;
            for (std::size_t i = 0; i < after.size(); ++i)
            {
                if (editor->GetSelection()[i] > 0)
                {
                    patch += after[i].r != before[i].r;
                    continue;
                }
                ASSERT_EQ(after[i].r, before[i].r) << "pixel " << i << " outside the patch";
                ASSERT_EQ(fineAfter[i], fineBefore[i]) << "16-bit pixel " << i;
            }
            EXPECT_GT(patch, 0);
        }
}

TEST_F(DepthEditingProcessorTest, EditingAfterTheBuffersWereResetStartsFromTheDepthMap)
{
    SetDomeNormals();
    processor.StoreImage(
        ImageType::Depth,
        MakeImage(size, size, [](int x, int) { return Colour(x / 16.0f, 0, 0, 1); }));
    processor.PopulateDepthArrayFromMap();
    // New normals set the buffers up again, depth level included.
    processor.PopulateNormalArrayFromMap(false);
    ASSERT_FLOAT_EQ(processor.DepthLevel(0)[12], 0.0f);
    processor.PrepareDepthEditing();
    const std::vector<float> red = processor.GetImage(ImageType::Depth)->ReadRed();
    for (int x = 0; x < size; ++x)
        EXPECT_FLOAT_EQ(processor.DepthLevel(0)[x + 5 * size], red[x + 5 * size] * 2.55f) << x;
    ASSERT_NE(processor.GetDepthEditor(), nullptr);
}

// With lean buffers (the batch tool's lines that do not render) a processor makes its
// depth pyramid only when depth is generated and frees the normals once it is made; the
// depth is the same and the maps made from it can still be made.
TEST_F(DepthEditingProcessorTest, DepthFromLeanBuffersIsTheSame)
{
    SetDomeNormals();
    processor.GenerateDepthMapFromNormals(30, false, 0.2f);
    const std::vector<float> expected = processor.GetImage(ImageType::Depth)->ReadRed();

    ImageProcessor lean(nullptr, TestResourcePath(), &log);
    LoadBlanks(lean);
    lean.SetLeanBuffers(true);
    lean.StoreImage(ImageType::Normal,
                    std::make_unique<Image>(*processor.GetImage(ImageType::Normal)));
    lean.PopulateNormalArrayFromMap(false);
    EXPECT_EQ(lean.GetDepthAt(0.5f, 0.5f), 0.0f); // nothing to read yet, and no fault
    lean.GenerateDepthMapFromNormals(30, false, 0.2f);
    ASSERT_TRUE(lean.IsLoaded(ImageType::Depth));
    EXPECT_EQ(lean.GetImage(ImageType::Depth)->ReadRed(), expected);
    EXPECT_NE(lean.GetDepthAt(0.5f, 0.5f), 0.0f);
    EXPECT_EQ(lean.NormalLevelCount(), 0);
    EXPECT_TRUE(lean.IsLoaded(ImageType::NormalDepth));
    lean.GenerateAOFromDepth(1, 4, 1, 0.5f);
    EXPECT_TRUE(lean.IsLoaded(ImageType::AO));
    // New normals get buffers of their own again.
    lean.PopulateNormalArrayFromMap(false);
    ASSERT_GT(lean.NormalLevelCount(), 0);
    lean.GenerateDepthMapFromNormals(30, false, 0.2f);
    EXPECT_EQ(lean.GetImage(ImageType::Depth)->ReadRed(), expected);
}
