/*
 * Replays clicks and drags on a depth editor through EditorFixture, then reads back the selection,
 * the edge flags and the history. Settings and mode have to be in place before the mouse event
 * they should affect. Positions are in pixel units, where 10.5 is the middle of pixel 10 and 8 is
 * the boundary between pixels 7 and 8; the fixture turns them into world positions. A loop set
 * flag by flag and one drawn with the mouse go through the same brush check, so both have to
 * confine the brush alike.
 */
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(BrushTest, DiscAndRingValues)
{
    EditorFixture f(21, 21);
    f.editor->SetSolidRadius(5);
    f.editor->SetFalloffDistance(2);
    f.editor->SetPaintIntensity(1);
    f.Click(10.5f, 10.5f);

    struct Case
    {
        int dx, dy;
        float expected;
    };
    // Distances run between pixel centres. Strength is 1 up to 5 and then falls evenly to 0 over
    // the next 2: (6, 0) gives 1 - (6 - 5) / 2 = 0.5, (4, 4) lies at 5.657 and gives about 0.672,
    // and (5, 5) lies at 7.07 and gets nothing.
    const std::vector<Case> cases = {
        {0, 0, 1},
        {4, 0, 1},
        {0, -4, 1},
        {3, 4, 1}, // inside the solid radius
        {5, 0, 1}, // the ring starts at full strength
        {6, 0, 0.5f},
        {-6, 0, 0.5f},
        {0, 6, 0.5f},
        {0, -6, 0.5f},
        {4, 4, 1 - (std::sqrt(32.0f) - 5) / 2},
        {7, 0, 0},
        {0, -7, 0},
        {5, 5, 0},
        {10, 10, 0}, // distance 7 or more: untouched
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(f.Selected(10 + c.dx, 10 + c.dy), c.expected, 1e-6) << c.dx << "," << c.dy;
        const float s = f.Selected(10 + c.dx, 10 + c.dy);
        EXPECT_NEAR(f.editor->GetSelectionImage().GetPixel(10 + c.dx, 10 + c.dy).r, s, 1.0f / 255)
            << c.dx << "," << c.dy;
    }
}

namespace
{
// A wide brush clicked in the middle of a 24 x 24 editor whose edges ring the pixels
// (8..12, 8..12) fills them and nothing else.
void ExpectBrushFillsTheLoopOnly(EditorFixture& f)
{
    // The farthest pixel centre is 13 * sqrt(2) = 18.4 away, within the solid radius of 20.
    // Without edges the whole editor would be filled, so the zeros outside the loop are the work
    // of the edges.
    f.editor->SetSolidRadius(20);
    f.editor->SetFalloffDistance(20);
    f.Click(10.5f, 10.5f);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
        {
            const bool inside = x >= 8 && x <= 12 && y >= 8 && y <= 12;
            EXPECT_EQ(f.Selected(x, y), inside ? 1.0f : 0.0f) << x << "," << y;
        }
}
} // namespace

TEST(BrushTest, ClosedLoopOfEdgesConfinesTheBrush)
{
    EditorFixture f(24, 24);
    // A loop around the pixels (8..12, 8..12).
    for (int i = 8; i <= 12; ++i)
    {
        // A pixel holds the boundary to its right and the one below it. The left and top sides of
        // the loop therefore belong to column 7 and row 7, just outside it, and the other two
        // sides to pixels inside it.
        f.SetEdge(7, i, false);
        f.SetEdge(12, i, false);
        f.SetEdge(i, 7, true);
        f.SetEdge(i, 12, true);
    }
    ExpectBrushFillsTheLoopOnly(f);
}

TEST(BrushTest, PaintingOnlyRaisesAndRemovingOnlyLowers)
{
    struct Case
    {
        std::string what;
        float start, intensity, expected;
    };
    // A positive intensity acts as a floor for the selection, a negative one as a ceiling of 1 +
    // intensity. At -0.25 the ceiling is 0.75: a start of 1 comes down to it, while 0.5 is already
    // below and stays.
    const std::vector<Case> cases = {
        {"half intensity over full selection", 1, 0.5f, 1},
        {"half intensity over nothing", 0, 0.5f, 0.5f},
        {"removal at -1", 1, -1, 0},
        {"removal at -1 from 0.3", 0.3f, -1, 0},
        {"removal at -0.25 leaves 0.5", 0.5f, -0.25f, 0.5f},
        {"removal at -0.25 lowers 1", 1, -0.25f, 0.75f},
    };
    for (const Case& c : cases)
    {
        EditorFixture f(15, 15);
        std::vector<float> start(15 * 15, c.start);
        f.editor->CopySelectionBlock(0, 0, 15, 15, start.data());
        f.editor->SetSolidRadius(3);
        f.editor->SetFalloffDistance(0);
        f.editor->SetPaintIntensity(c.intensity);
        f.Click(7.5f, 7.5f);
        for (int d = -2; d <= 2; ++d)
            EXPECT_FLOAT_EQ(f.Selected(7 + d, 7), c.expected) << c.what;
        EXPECT_FLOAT_EQ(f.Selected(0, 0), c.start) << c.what;
    }
}

TEST(BrushTest, DepthBandKeepsOtherDepthsAndWeakensNearOnes)
{
    EditorFixture f(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            f.DepthAt(x, y) = x < 8 ? 0.0f : (x < 12 ? 0.5f : 3.0f);
    f.editor->SetDepthBand(1);
    // The radius covers the whole 16 x 8 map, so the differences below come from depth alone. The
    // click lands on depth 0: a pixel at 0.5 gets 1 - 0.5 / 1 = 0.5, and one at 3 is outside the
    // band.
    f.editor->SetSolidRadius(20);
    f.editor->SetFalloffDistance(0);
    f.Click(4.5f, 4.5f);
    EXPECT_FLOAT_EQ(f.Selected(2, 4), 1);
    EXPECT_FLOAT_EQ(f.Selected(9, 4), 0.5f);
    EXPECT_FLOAT_EQ(f.Selected(13, 4), 0);
}

TEST(BrushTest, EdgePicking)
{
    struct Case
    {
        std::string what;
        DepthEditMode mode;
        int px, py;
        float u, w;         // place inside the pixel
        bool preset;        // every edge set before the click
        int rightX, rightY; // the right edge expected to have changed, or -1
        int lowerX, lowerY; // the lower edge expected to have changed, or -1
    };
    const DepthEditMode add = DepthEditMode::AddEdges, remove = DepthEditMode::RemoveEdges;
    // The upper edge of (3, 3) is stored as the lower edge of (3, 2), and its left edge as the
    // right edge of (2, 3). Row 0 and column 0 have no such neighbour, so those clicks change
    // nothing. Adding at a corner sets nothing, but removing there clears both edges.
    const std::vector<Case> cases = {
        {"middle third", add, 3, 3, 0.5f, 0.5f, false, -1, -1, -1, -1},
        {"lower third", add, 3, 3, 0.5f, 0.9f, false, -1, -1, 3, 3},
        {"upper third", add, 3, 3, 0.5f, 0.1f, false, -1, -1, 3, 2},
        {"right third", add, 3, 3, 0.9f, 0.5f, false, 3, 3, -1, -1},
        {"left third", add, 3, 3, 0.1f, 0.5f, false, 2, 3, -1, -1},
        {"lower-right corner when adding", add, 3, 3, 0.9f, 0.9f, false, -1, -1, -1, -1},
        {"lower-right corner when removing", remove, 3, 3, 0.9f, 0.9f, true, 3, 3, 3, 3},
        {"upper third of row 0", add, 3, 0, 0.5f, 0.1f, false, -1, -1, -1, -1},
        {"upper third of row 1", add, 3, 1, 0.5f, 0.1f, false, -1, -1, 3, 0},
        {"left third of column 0", add, 0, 3, 0.1f, 0.5f, false, -1, -1, -1, -1},
        {"upper third of row 0 when removing", remove, 3, 0, 0.5f, 0.1f, true, -1, -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        EditorFixture f(8, 8);
        if (c.preset)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    f.SetEdge(x, y, false);
                    f.SetEdge(x, y, true);
                }
        f.editor->SetMode(c.mode);
        f.Click(c.px + c.u, c.py + c.w);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const bool rightChanged = x == c.rightX && y == c.rightY;
                const bool lowerChanged = x == c.lowerX && y == c.lowerY;
                // Edges start out equal to preset and a changed one is flipped, so the inequality
                // works as an exclusive or.
                EXPECT_EQ(f.editor->GetEdges().Right(x, y), c.preset != rightChanged)
                    << c.what << " right " << x << "," << y;
                EXPECT_EQ(f.editor->GetEdges().Lower(x, y), c.preset != lowerChanged)
                    << c.what << " lower " << x << "," << y;
                const Colour shown = f.editor->GetEdgeImage().GetPixel(x, y);
                EXPECT_EQ(shown.r, f.editor->GetEdges().Right(x, y) ? 1 : 0) << c.what;
                EXPECT_EQ(shown.g, f.editor->GetEdges().Lower(x, y) ? 1 : 0) << c.what;
            }
        // A click counts as one history step even where it changes no edge, and setting edges
        // through the fixture adds none.
        EXPECT_EQ(f.editor->HistoryCount(), 1) << c.what;
    }
}

// Mouse events come far apart on a quick drag: the edges drawn still join up, and a loop
// drawn with a few of them confines the brush as a loop set edge by edge does.
TEST(BrushTest, DraggedEdgesJoinUpBetweenFarApartEvents)
{
    EditorFixture f(24, 24);
    f.editor->SetMode(DepthEditMode::AddEdges);
    // Corners of the pixels (8..12, 8..12), passed by five events.
    const std::pair<float, float> corners[] = {{8, 8}, {13, 8}, {13, 13}, {8, 13}, {8.1f, 7.9f}};
    // The last corner is 0.1 off the first in each direction, so the loop has to close without the
    // cursor returning to its exact starting point.
    f.editor->LeftMouseClick(f.At(corners[0].first, corners[0].second));
    for (const auto& [x, y] : corners)
        f.editor->ReceiveMousePosition(f.At(x, y));
    f.editor->LeftMouseRelease();
    EXPECT_EQ(f.editor->HistoryCount(), 1);
    // The history is counted before this, because the click in the helper adds a step. Without the
    // change of mode that click would go to the edges.
    f.editor->SetMode(DepthEditMode::PaintSelection);
    ExpectBrushFillsTheLoopOnly(f);

    // A slanting drag is a 4-connected run: one boundary per unit step, no more.
    EditorFixture slant(24, 24);
    slant.editor->SetMode(DepthEditMode::AddEdges);
    slant.editor->LeftMouseClick(slant.At(2, 2));
    slant.editor->ReceiveMousePosition(slant.At(9, 6));
    slant.editor->LeftMouseRelease();
    int drawn = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            drawn += slant.editor->GetEdges().Right(x, y) + slant.editor->GetEdges().Lower(x, y);
    // Going from (2, 2) to (9, 6) takes 7 steps across, which set lower edges, and 4 steps down,
    // which set right edges.
    EXPECT_EQ(drawn, 7 + 4);
    // Removing along the same drag clears the run again.
    slant.editor->SetMode(DepthEditMode::RemoveEdges);
    slant.editor->LeftMouseClick(slant.At(2, 2));
    slant.editor->ReceiveMousePosition(slant.At(9, 6));
    slant.editor->LeftMouseRelease();
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_FALSE(slant.editor->GetEdges().Right(x, y) ||
                         slant.editor->GetEdges().Lower(x, y))
                << x << "," << y;
}

TEST(BrushTest, CursorOutsideTheSpriteLandsOnTheBorder)
{
    struct Case
    {
        Vector2D position;
        int px, py;
    };
    // 8 x 4: x spans -2..2, y -1..1.
    const std::vector<Case> cases = {
        {Vector2D(-2, 1), 0, 0}, {Vector2D(2, -1), 7, 3}, {Vector2D(-9, 9), 0, 0},
        {Vector2D(9, -9), 7, 3}, {Vector2D(0, 0), 4, 2},  {Vector2D(NAN, NAN), 0, 0},
    };
    for (const Case& c : cases)
    {
        // x = 0 lies (0 + 2) / 4 * 8 = 4 pixel units from the left. x = 2 gives 8, one past the
        // last column, and is held at 7. A position that is not a number has to give pixel (0, 0).
        const DepthEditor::CursorPixel at = DepthEditor::MapCursor(c.position, 8, 4);
        EXPECT_EQ(at.px, c.px) << c.position.x << "," << c.position.y;
        EXPECT_EQ(at.py, c.py) << c.position.x << "," << c.position.y;
    }
    // At the right border the cursor sits at the far side of the last column.
    EXPECT_FLOAT_EQ(DepthEditor::MapCursor(Vector2D(2, 0), 8, 4).u, 1);
}

TEST(BrushTest, AStrokeKeepsOnlyTheBoxItTouched)
{
    // One float map of this size takes 512 * 512 * 4 bytes = 1 MiB, so a history that copied whole
    // maps would be far over the 16 KiB limit checked below.
    EditorFixture f(512, 512);
    f.editor->SetSolidRadius(3);
    f.editor->SetFalloffDistance(3);
    f.editor->LeftMouseClick(f.Centre(100, 100));
    for (int x = 100; x < 140; x += 2)
        f.editor->ReceiveMousePosition(f.Centre(x, 100));
    f.editor->LeftMouseRelease();
    // Two float blocks of about 46 x 13 pixels, nowhere near one 1 MiB map.
    EXPECT_LT(f.editor->HistoryBytes(), std::size_t(16) << 10);
    EXPECT_EQ(f.editor->HistoryCount(), 1);
}
