/*
 * Checks that editing commands can be undone and redone exactly, and that refused commands leave
 * no step behind. Most tests take a StateBytes snapshot, or read selection and depth values,
 * before and after a command and compare them as the history moves back and forth. A drag from
 * click to release forms one step, while block copies bypass the history and serve to set up a
 * starting state. The growth, shift and detection commands are tested here too, along with the
 * memory limit that discards old steps. The long random test combines the commands and compares
 * the whole state at both ends.
 */
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
// Needs at least one pixel. The first one is sent twice, as the click and as the first move, which
// does not add a second step.
void Stroke(EditorFixture& f, std::vector<std::pair<int, int>> pixels)
{
    f.editor->LeftMouseClick(f.Centre(pixels[0].first, pixels[0].second));
    for (const auto& p : pixels)
        f.editor->ReceiveMousePosition(f.Centre(p.first, p.second));
    f.editor->LeftMouseRelease();
}

// A selection of one pixel.
void SelectOnly(EditorFixture& f, int x, int y, float value = 1)
{
    // Written past the history, so undoing later commands does not take this selection away.
    f.editor->CopySelectionBlock(x, y, 1, 1, &value);
}
} // namespace

TEST(HistoryTest, UndoRedoOverStrokesAndANewStrokeDropsTheRedo)
{
    EditorFixture f(32, 32);
    f.editor->SetSolidRadius(2);
    f.editor->SetFalloffDistance(0);
    const auto initial = f.StateBytes();
    Stroke(f, {{5, 5}, {6, 5}, {7, 5}});
    const auto afterFirst = f.StateBytes();
    Stroke(f, {{20, 20}, {20, 21}});
    const auto afterSecond = f.StateBytes();
    EXPECT_EQ(f.editor->HistoryCount(), 2) << "each drag is one step";

    EXPECT_TRUE(f.editor->Undo());
    EXPECT_EQ(f.StateBytes(), afterFirst);
    EXPECT_TRUE(f.editor->Redo());
    EXPECT_EQ(f.StateBytes(), afterSecond);
    EXPECT_FALSE(f.editor->Redo()) << "at the end of the history";
    EXPECT_EQ(f.StateBytes(), afterSecond);

    EXPECT_TRUE(f.editor->Undo());
    // Starting a stroke after an undo discards the undone second stroke. The count is still 2: the
    // first stroke and this one.
    Stroke(f, {{10, 25}});
    EXPECT_FALSE(f.editor->CanRedo());
    EXPECT_FALSE(f.editor->Redo());
    EXPECT_EQ(f.editor->HistoryCount(), 2);
    EXPECT_EQ(f.Selected(20, 20), 0);

    EXPECT_TRUE(f.editor->Undo());
    EXPECT_TRUE(f.editor->Undo());
    EXPECT_EQ(f.StateBytes(), initial);
    EXPECT_FALSE(f.editor->Undo()) << "with nothing left to undo";
    EXPECT_EQ(f.StateBytes(), initial);
}

TEST(HistoryTest, UndoInTheMiddleOfADragUndoesThatDrag)
{
    EditorFixture f(32, 32);
    const auto initial = f.StateBytes();
    f.editor->LeftMouseClick(f.Centre(10, 10));
    f.editor->ReceiveMousePosition(f.Centre(12, 10));
    // The drag has not been released yet. Undo has to close it as a step of its own before taking
    // it back, which is why the redo below can restore it.
    EXPECT_TRUE(f.editor->Undo());
    EXPECT_EQ(f.StateBytes(), initial);
    // Moves and the release after the undo belong to no stroke.
    f.editor->ReceiveMousePosition(f.Centre(20, 20));
    f.editor->LeftMouseRelease();
    EXPECT_EQ(f.StateBytes(), initial);
    EXPECT_TRUE(f.editor->Redo());
    EXPECT_EQ(f.Selected(12, 10), 1);
    EXPECT_EQ(f.Selected(20, 20), 0);
}

TEST(HistoryTest, ShiftAndItsUndoRestoreEveryDepthValue)
{
    EditorFixture f(16, 16);
    // A fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> depthValues(-3, 3), selected(0, 1);
    std::vector<float> selection(16 * 16);
    for (int i = 0; i < 16 * 16; ++i)
    {
        f.depth.Level(0)[static_cast<std::size_t>(i)] = depthValues(random);
        // Every third pixel stays unselected, and its depth must come through the shift unchanged.
        // The others move in proportion to their selection.
        selection[static_cast<std::size_t>(i)] = i % 3 ? selected(random) : 0;
    }
    f.editor->CopySelectionBlock(0, 0, 16, 16, selection.data());
    const std::vector<float> before = f.depth.Level(0);

    ASSERT_TRUE(f.editor->ShiftSelection(0.5f));
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ(f.depth.Level(0)[i], before[i] + 0.5f * selection[i]) << i;
    // Each change of depth must fire the callback once: here for the shift, and once more for its
    // undo below.
    EXPECT_EQ(f.depthRebuilds, 1);
    const std::vector<float> shifted = f.depth.Level(0);

    ASSERT_TRUE(f.editor->Undo());
    // The comparison is exact. Adding an offset to a float and subtracting it again can lose low
    // bits, so an undo that worked that way could miss.
    EXPECT_EQ(f.depth.Level(0), before);
    EXPECT_EQ(f.depthRebuilds, 2);
    ASSERT_TRUE(f.editor->Redo());
    EXPECT_EQ(f.depth.Level(0), shifted);
}

TEST(HistoryTest, ShiftIsRefusedWithoutADepthMapOfTheEditorsSize)
{
    EditorFixture f(16, 16);
    // The editor holds a pointer to this pyramid, so the new size takes effect under it. It must
    // compare sizes when the command runs, not just when it is built.
    f.depth.Allocate(8, 8, 1);
    EXPECT_FALSE(f.editor->ShiftSelection(1));
    EXPECT_EQ(f.editor->HistoryCount(), 0);
    f.depth.Release();
    EXPECT_FALSE(f.editor->ShiftSelection(1));
    // The brush reads no depth then either, and still paints.
    f.Click(4.5f, 4.5f);
    EXPECT_EQ(f.Selected(4, 4), 1);
}

TEST(HistoryTest, GrowthByOneRingWithDropoff)
{
    EditorFixture f(9, 9);
    SelectOnly(f, 4, 4);
    ASSERT_TRUE(f.editor->ExpandSelection(0.25f));
    struct Case
    {
        int x, y;
        float first, second;
    };
    // Growth goes to the four direct neighbours and takes 0.25 off per step: 0.75 after one call
    // and 0.5 after two. The diagonal (3, 3) is two steps away, so it is reached in the second
    // round, and (2, 3) is three steps away and stays at 0.
    const std::vector<Case> cases = {
        {4, 4, 1, 1},         {3, 4, 0.75f, 0.75f}, {5, 4, 0.75f, 0.75f}, {4, 3, 0.75f, 0.75f},
        {4, 5, 0.75f, 0.75f}, {3, 3, 0, 0.5f},      {2, 4, 0, 0.5f},      {4, 6, 0, 0.5f},
        {2, 3, 0, 0},         {4, 7, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(f.Selected(c.x, c.y), c.first) << c.x << "," << c.y;
    ASSERT_TRUE(f.editor->ExpandSelection(0.25f));
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(f.Selected(c.x, c.y), c.second) << c.x << "," << c.y;
    EXPECT_EQ(f.editor->HistoryCount(), 2);
}

TEST(HistoryTest, GrowthDoesNotCrossEdges)
{
    EditorFixture f(9, 9);
    SelectOnly(f, 4, 4);
    f.SetEdge(4, 4, false); // between (4, 4) and (5, 4)
    f.SetEdge(4, 3, true);  // between (4, 3) and (4, 4)
    // One call grows a single ring, so the blocked neighbours cannot be reached by a way round the
    // edges either.
    ASSERT_TRUE(f.editor->ExpandSelection(0.25f));
    EXPECT_FLOAT_EQ(f.Selected(5, 4), 0);
    EXPECT_FLOAT_EQ(f.Selected(4, 3), 0);
    EXPECT_FLOAT_EQ(f.Selected(3, 4), 0.75f);
    EXPECT_FLOAT_EQ(f.Selected(4, 5), 0.75f);
}

TEST(HistoryTest, GrowthWithNothingToGrowRecordsNothing)
{
    struct Case
    {
        std::string what;
        float everywhere;
        float dropoff;
    };
    // A pixel changes only if a neighbour's value less the dropoff exceeds its own. For these that
    // is 0.6 against 0.6, nothing against 0, and 0.75 against 1, so no pixel changes.
    const std::vector<Case> cases = {
        {"uniform selection, no dropoff", 0.6f, 0},
        {"no selection", 0, 0.25f},
        {"uniform full selection", 1, 0.25f},
    };
    for (const Case& c : cases)
    {
        EditorFixture f(6, 5);
        std::vector<float> all(30, c.everywhere);
        f.editor->CopySelectionBlock(0, 0, 6, 5, all.data());
        EXPECT_FALSE(f.editor->ExpandSelection(c.dropoff)) << c.what;
        EXPECT_EQ(f.editor->HistoryCount(), 0) << c.what;
    }
    // Walled in on all four sides: a frontier, but nowhere to grow.
    EditorFixture f(6, 5);
    SelectOnly(f, 2, 2);
    // The left and top walls are stored in the neighbours (1, 2) and (2, 1); the right and bottom
    // walls belong to (2, 2) itself.
    f.SetEdge(1, 2, false);
    f.SetEdge(2, 2, false);
    f.SetEdge(2, 1, true);
    f.SetEdge(2, 2, true);
    EXPECT_FALSE(f.editor->ExpandSelection(0.25f));
    EXPECT_EQ(f.editor->HistoryCount(), 0);
}

TEST(HistoryTest, ClearSelectionAndItsUndo)
{
    EditorFixture f(12, 12);
    f.Click(6.5f, 6.5f);
    const auto painted = f.StateBytes();
    f.editor->ClearSelection();
    for (float s : f.editor->GetSelection())
        ASSERT_EQ(s, 0);
    EXPECT_EQ(f.editor->GetSelectionImage().GetPixel(6, 6).r, 0);
    EXPECT_TRUE(f.editor->Undo());
    EXPECT_EQ(f.StateBytes(), painted);
    // The image has to follow the undo as well, since StateBytes does not cover it.
    EXPECT_EQ(f.editor->GetSelectionImage().GetPixel(6, 6).r, 1);
}

TEST(HistoryTest, EveryEditingCommandMarksTheDepthEdited)
{
    // One opaque pixel on a transparent ground gives the alpha detector something to find.
    const Image alpha = []
    {
        Image i = Filled(10, 10, Colour(1, 1, 1, 0));
        i.SetPixel(5, 5, Colour(1, 1, 1, 1));
        return i;
    }();
    const std::vector<std::pair<std::string, std::function<void(EditorFixture&)>>> commands = {
        {"stroke", [](EditorFixture& f) { f.Click(5.5f, 5.5f); }},
        {"edge stroke",
         [](EditorFixture& f)
         {
             f.editor->SetMode(DepthEditMode::AddEdges);
             // At 5.9 the click falls in the lower third of pixel (5, 5), so it picks that pixel's
             // lower edge. A click in the middle would change nothing.
             f.Click(5.5f, 5.9f);
         }},
        {"grow",
         [](EditorFixture& f)
         {
             // Growing and clearing need a selection to work on. Writing one this way does not
             // mark the depth as edited, so the mark comes from the command.
             SelectOnly(f, 3, 3);
             f.editor->ExpandSelection(0.1f);
         }},
        {"shift", [](EditorFixture& f) { f.editor->ShiftSelection(1); }},
        {"clear selection",
         [](EditorFixture& f)
         {
             SelectOnly(f, 3, 3);
             f.editor->ClearSelection();
         }},
        {"detect", [&alpha](EditorFixture& f) { f.editor->FindDiffuseAlphaEdges(alpha, false); }},
        {"clear edges",
         [](EditorFixture& f)
         {
             f.SetEdge(1, 1, true);
             f.editor->ClearAllEdges();
         }},
        {"specks",
         [](EditorFixture& f)
         {
             f.SetEdge(1, 1, true);
             f.editor->RemoveSpecks();
         }},
    };
    for (const auto& command : commands)
    {
        // A new fixture for each command, because a mark left by the one before would hide a
        // command that sets none.
        EditorFixture f(10, 10);
        EXPECT_FALSE(f.editor->HasDepthBeenEdited());
        command.second(f);
        EXPECT_TRUE(f.editor->HasDepthBeenEdited()) << command.first;
    }
}

TEST(HistoryTest, DetectionWithAnImageOfAnotherSizeIsSafe)
{
    EditorFixture f(16, 12);
    Image small = Filled(5, 3, Colour(1, 1, 1, 0));
    small.SetPixel(1, 1, Colour(1, 1, 1, 1));
    const Image large = Filled(40, 30, Colour(0.2f, 0.7f, 0.1f, 1));
    EXPECT_TRUE(f.editor->FindDiffuseAlphaEdges(small, false));
    EXPECT_TRUE(f.editor->FindDiffuseEdges(large, 0.1f, true));
    // The large image is one flat colour and has no edge to find. The result therefore tells that
    // the detection ran, not that it found anything.
    EXPECT_TRUE(f.editor->FindNormalEdges(large, 0.5f, false));
    EXPECT_TRUE(f.editor->FindSilhouetteEdges(small, 0.5f, false));
    EXPECT_EQ(f.editor->GetEdges().Width(), 16);
    EXPECT_EQ(f.editor->GetEdges().Height(), 12);
    EXPECT_TRUE(f.editor->GetEdges().Right(0, 1)) << "the small image's pixel (1, 1), clamped";

    const int steps = f.editor->HistoryCount();
    // An image with no pixels has nothing to clamp to. It is refused and adds no step.
    EXPECT_FALSE(f.editor->FindDiffuseAlphaEdges(Image(0, 0), false));
    EXPECT_EQ(f.editor->HistoryCount(), steps);
}

TEST(HistoryTest, TheByteBudgetDropsTheOldestSteps)
{
    EditorFixture f(64, 64);
    f.editor->SetSolidRadius(4);
    f.editor->SetFalloffDistance(0);
    // Six equal vertical strokes, 8 columns apart and clear of the borders. Their boxes have the
    // same size, so dividing the total by 6 gives the cost of one.
    for (int i = 0; i < 6; ++i)
        Stroke(f, {{8 + 8 * i, 8}, {8 + 8 * i, 40}});
    const std::size_t perStroke = f.editor->HistoryBytes() / 6;
    // Lowering the limit must trim the history at once, without waiting for the next step.
    f.editor->SetHistoryByteLimit(perStroke * 3);
    EXPECT_LE(f.editor->HistoryBytes(), perStroke * 3);
    EXPECT_GE(f.editor->HistoryCount(), 2);
    EXPECT_LT(f.editor->HistoryCount(), 6);
    while (f.editor->Undo())
    {
    }
    EXPECT_EQ(f.Selected(8 + 8 * 5, 40), 0) << "the newest steps can still be undone";
    // Its pixels stay painted: once a step is dropped, its change can no longer be undone.
    EXPECT_EQ(f.Selected(8, 40), 1) << "the oldest step is gone";

    // One byte is less than any stroke needs, so the older steps go and the newest is kept in
    // spite of the limit.
    f.editor->SetHistoryByteLimit(1);
    Stroke(f, {{30, 30}});
    EXPECT_EQ(f.editor->HistoryCount(), 1) << "the step just done always stays";
    EXPECT_TRUE(f.editor->Undo());
    EXPECT_EQ(f.Selected(30, 30), 0);
}

TEST(HistoryTest, ARandomSequenceUndoneGivesBackTheInitialBytes)
{
    EditorFixture f(40, 30);
    std::mt19937 random(12345);
    for (float& d : f.depth.Level(0))
        d = std::uniform_real_distribution<float>(-1, 1)(random);
    Image diffuse(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            diffuse.SetPixel(x, y, Colour((x / 7) % 2, (y / 5) % 2, 0.5f, (x + y) % 11 ? 1 : 0));
    const auto initial = f.StateBytes();

    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // Positions fall on tenths of a pixel, from 0 to 39.9 across and 0 to 29.9 down. Edge strokes
    // can thus hit the outer thirds of a pixel as well as its middle.
    auto anywhere = [&] { return f.At(pick(400) / 10.0f, pick(300) / 10.0f); };
    for (int step = 0; step < 120; ++step)
    {
        // Two of the nine values give a stroke and one gives an undo. An undo in the middle leaves
        // steps to redo, which a later command then has to discard.
        switch (pick(9))
        {
        case 0:
        case 1:
        {
            const DepthEditMode modes[] = {DepthEditMode::PaintSelection, DepthEditMode::AddEdges,
                                           DepthEditMode::RemoveEdges};
            f.editor->SetMode(modes[pick(3)]);
            f.editor->SetSolidRadius(pick(6));
            f.editor->SetFalloffDistance(pick(6));
            f.editor->SetPaintIntensity(pick(2) ? 0.7f : -0.6f);
            f.editor->SetDepthBand(pick(2) ? -1.0f : 0.8f);
            f.editor->LeftMouseClick(anywhere());
            for (int m = pick(8); m > 0; --m)
                f.editor->ReceiveMousePosition(anywhere());
            f.editor->LeftMouseRelease();
            break;
        }
        case 2:
            f.editor->ExpandSelection(pick(3) * 0.2f);
            break;
        case 3:
            f.editor->ShiftSelection(pick(2) ? 0.3f : -0.7f);
            break;
        case 4:
            f.editor->ClearSelection();
            break;
        case 5:
            f.editor->FindDiffuseEdges(diffuse, 0.5f, pick(2));
            break;
        case 6:
            f.editor->FindDiffuseAlphaEdges(diffuse, pick(2));
            break;
        case 7:
            pick(2) ? f.editor->RemoveSpecks() : f.editor->ClearAllEdges();
            break;
        default:
            f.editor->Undo();
            break;
        }
    }
    const auto reached = f.StateBytes();
    // Read before undoing. The sequence may end just after an undo, with redo steps still ahead of
    // the reached state.
    const int position = f.editor->HistoryPosition();
    while (f.editor->Undo())
    {
    }
    EXPECT_EQ(f.StateBytes(), initial);
    // The position is the index of the last applied step, so position 4 takes five redos. Redoing
    // until it fails could run past the state being compared.
    for (int i = 0; i <= position; ++i)
        EXPECT_TRUE(f.editor->Redo());
    EXPECT_EQ(f.StateBytes(), reached);
    // The images are not part of StateBytes, so they are checked against the flags and the
    // selection separately.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const float s = f.Selected(x, y);
            EXPECT_NEAR(f.editor->GetSelectionImage().GetPixel(x, y).r, s, 1.0f / 255);
            const Colour shown = f.editor->GetEdgeImage().GetPixel(x, y);
            EXPECT_EQ(shown.r, f.editor->GetEdges().Right(x, y) ? 1 : 0);
            EXPECT_EQ(shown.g, f.editor->GetEdges().Lower(x, y) ? 1 : 0);
        }
}

TEST(HistoryTest, AStrokeThatChangesNothingIsAnEmptyStep)
{
    EditorFixture f(12, 12);
    std::vector<float> all(144, 0.8f);
    f.editor->CopySelectionBlock(0, 0, 12, 12, all.data());
    const auto before = f.StateBytes();
    f.editor->SetPaintIntensity(0.5f);
    // Painting at 0.5 cannot raise a selection of 0.8. The click still adds a step that can be
    // undone and redone, but the depth is not marked as edited.
    f.Click(6.5f, 6.5f);
    EXPECT_EQ(f.editor->HistoryCount(), 1);
    EXPECT_FALSE(f.editor->HasDepthBeenEdited());
    EXPECT_TRUE(f.editor->Undo());
    EXPECT_EQ(f.StateBytes(), before);
    EXPECT_TRUE(f.editor->Redo());
    EXPECT_EQ(f.StateBytes(), before);
}
