#pragma once

#include "DepthEditMode.h"
#include "EdgeArray.h"
#include "EdgeFlags.h"
#include "Image.h"
#include "TouchedBox.h"
#include "Vector2D.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DepthEditorCommand;
class DepthEditorEdgeSelect;
class DepthEditorSelect;
class DepthPyramid;

// Hand corrections of one depth map: a soft selection painted with a brush that stops
// at edges, edges between pixels drawn or detected, the selection grown, cleared or
// pushed toward or away from the viewer. Every change is a command in a linear history.
// Paints on level 0 of the depth pyramid it is given, which must outlive the editor.
class DepthEditor
{
public:
    // Where a cursor lands: the pixel and the cursor's place inside it (0..1).
    struct CursorPixel
    {
        int px = 0;
        int py = 0;
        float u = 0;
        float w = 0;
    };

    static constexpr std::size_t DefaultHistoryBytes = std::size_t(512) << 20;

    DepthEditor(int width, int height, DepthPyramid* depth);
    ~DepthEditor();
    DepthEditor(const DepthEditor&) = delete;
    DepthEditor& operator=(const DepthEditor&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }

    // Called after a command changed level-0 depth, so the owner can rebuild its image.
    void SetDepthChangedCallback(std::function<void()> callback);

    void SetMode(DepthEditMode m) { mode = m; }
    void SetSolidRadius(int r) { solidRadius = r; }
    void SetFalloffDistance(int f) { falloffDistance = f; }
    void SetPaintIntensity(float i) { paintIntensity = i; }
    void SetDepthBand(float band) { depthBand = band; }
    DepthEditMode GetMode() const { return mode; }
    int GetSolidRadius() const { return solidRadius; }
    int GetFalloffDistance() const { return falloffDistance; }
    float GetPaintIntensity() const { return paintIntensity; }
    float GetDepthBand() const { return depthBand; }

    // Cursor in world units: the sprite spans x from -width/height to +width/height and
    // y from -1 (bottom) to +1 (top).
    static CursorPixel MapCursor(Vector2D position, int width, int height);

    // A stroke: the press starts it and paints once, moves paint, the release records it.
    void LeftMouseClick(Vector2D position);
    void ReceiveMousePosition(Vector2D position);
    void LeftMouseRelease();
    bool IsStrokeActive() const { return static_cast<bool>(stroke); }

    // False when there was nothing to undo or redo.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return historyPosition >= 0; }
    bool CanRedo() const { return historyPosition + 1 < HistoryCount(); }
    int HistoryCount() const { return static_cast<int>(history.size()); }
    int HistoryPosition() const { return historyPosition; }
    std::size_t HistoryBytes() const;
    // The oldest steps are dropped once the history keeps more than this; the newest
    // step always stays.
    void SetHistoryByteLimit(std::size_t bytes);

    // False (no history entry) when there was nothing to grow.
    bool ExpandSelection(float dropoff);
    // False (no history entry) when the depth pyramid does not match the editor's size.
    bool ShiftSelection(float amount);
    void ClearSelection();
    // The image is sampled at the editor's size; false for an empty image.
    bool FindDiffuseAlphaEdges(const Image& diffuse, bool respectSelection);
    bool FindDiffuseEdges(const Image& diffuse, float threshold, bool respectSelection);
    bool FindSilhouetteEdges(const Image& silhouette, float threshold, bool respectSelection);
    bool FindNormalEdges(const Image& normal, float threshold, bool respectSelection);
    void ClearAllEdges();
    void RemoveSpecks();

    // For commands: write a w x h block (index i + j * w) at (x0, y0), and its image pixels.
    void CopySelectionBlock(int x0, int y0, int w, int h, const float* block);
    void CopyEdgeBlock(int x0, int y0, int w, int h, const std::uint8_t* rightBlock,
                       const std::uint8_t* lowerBlock);
    void ClearSelectionValues();
    // Level-0 depth, or null when the pyramid does not hold a map of the editor's size.
    float* EditableDepth();
    void NotifyDepthChanged();

    const std::vector<float>& GetSelection() const { return selection; }
    const EdgeArray& GetEdges() const { return edges; }
    EdgeFlags GetEdgeFlags() const { return edges.Flags(); }
    // Grey (s, s, s, 1) per selection value s.
    const Image& GetSelectionImage() const { return selectionImage; }
    // Red for a right edge, green for a lower one.
    const Image& GetEdgeImage() const { return edges.GetImage(); }

    // Set by every change a command makes (undo and redo included); cleared by the owner,
    // e.g. when the edited map has been saved.
    bool HasDepthBeenEdited() const { return depthEdited; }
    void SetDepthEdited(bool edited) { depthEdited = edited; }
    // Whether any command changed anything since the editor was made, saved or not: the
    // hand work a new depth map would replace.
    bool HoldsHandEdits() const { return handEdited; }

    // Caps the scratch a command may take (0: no cap); above it, the command throws
    // std::bad_alloc exactly as an exhausted heap would. Every command that throws, for
    // either reason, leaves the selection, the edges, the depth and the history as they
    // were (a stroke that fails is dropped whole).
    void SetScratchLimit(std::size_t bytes) { scratchLimit = bytes; }

private:
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
    float DepthAt(int x, int y) const;
    void PaintSelectionPixel(int x, int y);
    void RepaintSelection();
    void Brush(const CursorPixel& at, DepthEditorSelect& command);
    void PickEdge(const CursorPixel& at, DepthEditorEdgeSelect& command);
    // A pixel corner: (x, y) is the top-left corner of pixel (x, y).
    struct Corner
    {
        int x = 0;
        int y = 0;
    };
    static Corner NearestCorner(const CursorPixel& at);
    void ChainEdges(const CursorPixel& at, DepthEditorEdgeSelect& command);
    // A button or undo in the middle of a stroke records the stroke first.
    void EndStroke();
    void Record(std::unique_ptr<DepthEditorCommand> command);
    // Throws std::bad_alloc when `bytes` are past the scratch limit.
    void Claim(std::size_t bytes) const;
    // Room for one more command, so recording one that was applied cannot fail.
    void ReserveHistorySlot();
    // The stroke under way, if any, taken back and dropped.
    void AbandonStroke();
    void RepaintBox(const TouchedBox& box);
    // Runs `change` on an edge command that is being fed; a failure takes it back first.
    template <typename Change> void ChangeEdges(DepthEditorEdgeSelect& command, Change change);
    void TrimHistory();
    std::unique_ptr<DepthEditorEdgeSelect> NewEdgeCommand();
    void RecordEdgeCommand(std::unique_ptr<DepthEditorEdgeSelect> command);
    template <typename Run> bool FindEdges(const Image& source, bool respectSelection, Run run);

    int width;
    int height;
    int solidRadius = 5;
    int falloffDistance = 5;
    float depthBand = -1;
    float paintIntensity = 1.0f;
    DepthEditMode mode = DepthEditMode::PaintSelection;
    Image selectionImage;
    std::vector<std::unique_ptr<DepthEditorCommand>> history;
    std::vector<float> selection;
    // The stroke being painted; it joins the history at the release.
    std::unique_ptr<DepthEditorCommand> stroke;
    // Where an edge stroke has drawn to.
    Corner strokeCorner;
    int historyPosition = -1;
    std::size_t historyByteLimit = DefaultHistoryBytes;
    DepthPyramid* depth;
    EdgeArray edges;
    std::function<void()> depthChanged;
    bool depthEdited = false;
    bool handEdited = false;
    std::size_t scratchLimit = 0;

    // Scratch of the brush, kept between events.
    std::vector<int> stepsX;
    std::vector<int> stepsY;
    std::vector<int> queued;
    std::vector<int> frontier;
    std::vector<int> nextFrontier;
};
