// The preview widget turns Qt's mouse and wheel events into tool events; its default
// tool makes them core calls and camera zoom.
#include "FirstFrame.h"
#include "LightTool.h"
#include "LightingPreview.h"
#include "PreviewApplication.h"
#include "PreviewInputReceiver.h"
#include "PreviewTool.h"
#include "VNPreviewWindow.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Stands in for the core. Each call becomes one line of text, such as "button 12,34 0 down", so a
// test can compare the whole sequence at once, and a call too many fails as surely as one missing.
struct RecordingReceiver : PreviewInputReceiver
{
    // Made without an image processor: these tests check events, camera and frame counts, and need
    // no maps.
    LightingPreview preview{nullptr};
    std::vector<std::string> calls;

    void ReceiveMouseButton(int x, int y, int button, bool released) override
    {
        calls.push_back("button " + std::to_string(x) + "," + std::to_string(y) + " " +
                        std::to_string(button) + (released ? " up" : " down"));
    }
    void ReceiveMousePosition(int x, int y) override
    {
        calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    LightingPreview* GetLightingPreviewPointer() override { return &preview; }
};

// Writes down what reaches it, as the depth editor's tools will receive it.
struct RecordingTool : PreviewTool
{
    // The list belongs to the test, not to the tool. The widget owns the tool through a unique_ptr
    // and drops it when another is set, while the record must still be readable afterwards.
    std::vector<std::string>* calls;
    explicit RecordingTool(std::vector<std::string>* calls) : calls(calls) {}

    // Held buttons, modifiers and the wheel are written only when set, so an unexpected flag
    // changes the text and fails the comparison. A left press with shift at 7,9 gives "press 7,9
    // b0 L shift"; an event that no button caused has b-1.
    void Record(const char* what, const PreviewPointerEvent& e)
    {
        calls->push_back(std::string(what) + " " + std::to_string(e.x) + "," + std::to_string(e.y) +
                         " b" + std::to_string(e.button) + (e.leftHeld ? " L" : "") +
                         (e.rightHeld ? " R" : "") + (e.shift ? " shift" : "") +
                         (e.control ? " ctrl" : "") +
                         (e.wheelDelta ? " wheel" + std::to_string(e.wheelDelta) : ""));
    }
    void Press(const PreviewPointerEvent& e) override { Record("press", e); }
    void Move(const PreviewPointerEvent& e) override { Record("move", e); }
    void Release(const PreviewPointerEvent& e) override { Record("release", e); }
    void Wheel(const PreviewPointerEvent& e) override { Record("wheel", e); }
    void Enter() override { calls->push_back("enter"); }
    void Leave() override { calls->push_back("leave"); }
};

struct Widget : ::testing::Test
{
    // When this skips, the test body does not run, so the tests may use `window` without checking
    // it for null.
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display for widgets";
        // Must come before the first widget: Qt aborts the process when a QWidget is constructed
        // without a QApplication.
        PreviewApplication();
        window = std::make_unique<VNPreviewWindow>();
        window->core = &receiver;
        window->SetLightingPreview(&receiver.preview);
    }
    // Delivers at once, without the event queue, so the effect can be checked on the next line and
    // the event may live on the caller's stack.
    void Send(QEvent& event) { QCoreApplication::sendEvent(window.get(), &event); }

    // Declared before `window` because members are destroyed in reverse order: the widget holds
    // pointers to this receiver and its preview, so it has to go first.
    RecordingReceiver receiver;
    std::unique_ptr<VNPreviewWindow> window;
};
} // namespace

// Left arrives at the core as 0 and right as 1. The middle button must produce no call at all,
// neither on press nor on release.
TEST_F(Widget, MouseButtonsAndMoves)
{
    const QPointF at(12, 34);
    struct
    {
        QEvent::Type type;
        Qt::MouseButton button;
        const char* call; // empty: nothing reaches the core
    } cases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, "button 12,34 0 down"},
        {QEvent::MouseButtonRelease, Qt::LeftButton, "button 12,34 0 up"},
        {QEvent::MouseButtonPress, Qt::RightButton, "button 12,34 1 down"},
        {QEvent::MouseButtonRelease, Qt::RightButton, "button 12,34 1 up"},
        {QEvent::MouseButtonPress, Qt::MiddleButton, ""},
        {QEvent::MouseButtonRelease, Qt::MiddleButton, ""},
        {QEvent::MouseMove, Qt::NoButton, "move 12,34"},
    };
    for (const auto& c : cases)
    {
        // Without this, calls from earlier cases would still be in the list and every later
        // comparison would fail.
        receiver.calls.clear();
        QMouseEvent event(c.type, at, at, at, c.button, c.button, Qt::NoModifier);
        Send(event);
        // An empty text stands for an empty list, not for a list holding one empty string.
        const std::vector<std::string> expected =
            *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
        EXPECT_EQ(receiver.calls, expected) << c.type << " " << c.button;
    }
}

// Qt reports 120 units for a notch. From the reset height of 2, two notches change the height by
// 1.5, so 240 gives 0.5 and -240 gives 3.5. Less than a notch (60 or -119) and sideways turning
// leave it at 2.
TEST_F(Widget, WheelZoomsInWholeNotches)
{
    struct
    {
        QPoint angle;
        float height;
    } cases[] = {
        {QPoint(0, 240), 0.5f}, {QPoint(0, -240), 3.5f}, {QPoint(0, 60), 2},
        {QPoint(0, -119), 2},   {QPoint(240, 0), 2},
    };
    for (const auto& c : cases)
    {
        // Each case starts from the same height; otherwise the zooms would add up from case to
        // case.
        receiver.preview.camera.Reset();
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), c.angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Qt creates wheel events already accepted. Clearing the flag first makes the check below
        // prove that the widget accepted the event itself, even where the height stays the same.
        event.ignore();
        Send(event);
        EXPECT_TRUE(event.isAccepted());
        EXPECT_FLOAT_EQ(receiver.preview.camera.height, c.height)
            << c.angle.x() << "," << c.angle.y();
    }
}

// The widget gets its first frame, and with it its GL setup and size, while it has no preview yet.
// What a preview normally learns at those moments has to be made up for when it arrives late.
TEST_F(Widget, DrawsItsPreviewWhenHandedOneAfterShowing)
{
    VNPreviewWindow late;
    late.resize(64, 48);
    ASSERT_TRUE(ShowAndWaitForFirstFrame(&late, &late));
    late.core = &receiver;
    late.SetLightingPreview(&receiver.preview);
    receiver.preview.lighting.settings.backgroundColour = Colour(0, 1, 0, 1);
    // Draws right away and reads the pixels back, so there is no need to wait for the event loop.
    const QImage frame = late.grabFramebuffer();
    EXPECT_EQ(frame.pixelColor(2, 2), QColor(0, 255, 0));
    // The shaders were built although the preview came after the widget's GL setup.
    EXPECT_NE(receiver.preview.GetCurrentProgram(), nullptr);
    // The width comes from the resize above, which took place before there was a preview to tell.
    EXPECT_EQ(receiver.preview.display.viewWidth, 64);
}

TEST_F(Widget, ASetToolReceivesTheEventsInsteadOfTheCore)
{
    std::vector<std::string> toolCalls;
    window->SetTool(std::make_unique<RecordingTool>(&toolCalls));
    const QPointF at(7, 9);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    // A move has no button of its own, hence b-1 in the record, but both held buttons have to show
    // up as L and R.
    QMouseEvent move(QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::LeftButton | Qt::RightButton,
                     Qt::ControlModifier);
    // At a release the button that went up is no longer among the held ones, so the record shows
    // b1 without an R.
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, at, Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QWheelEvent wheel(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    for (QEvent* e : std::vector<QEvent*>{&enter, &press, &move, &release, &wheel, &leave})
        Send(*e);
    EXPECT_EQ(toolCalls,
              (std::vector<std::string>{"enter", "press 7,9 b0 L shift", "move 7,9 b-1 L R ctrl",
                                        "release 7,9 b1", "wheel 7,9 b-1 wheel-120", "leave"}));
    // Neither the core nor the camera may notice events that went to the tool. With the default
    // tool the wheel event would have moved the height away from 2.
    EXPECT_TRUE(receiver.calls.empty());
    EXPECT_FLOAT_EQ(receiver.preview.camera.height, 2);

    // Without a tool of its own the widget goes back to the light tool over the core.
    window->SetTool(nullptr);
    EXPECT_NE(dynamic_cast<LightTool*>(window->CurrentTool()), nullptr);
    // The same press that the recording tool took before now has to reach the core.
    Send(press);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"button 7,9 0 down"}));
}

// An idle preview rests: one frame per request, and the frame timer runs only while
// something moves by itself.
TEST_F(Widget, DrawsOnlyWhenAskedAndTimesOnlyWhileMoving)
{
    VNPreviewWindow view;
    view.resize(64, 48);
    view.core = &receiver;
    view.SetLightingPreview(&receiver.preview);
    ASSERT_TRUE(ShowAndWaitForFirstFrame(&view, &view));
    LightingPreview& preview = receiver.preview;
    // Showing a window can cause several frames. The count is read only after the widget has come
    // to rest, so that none of them is mistaken for a later one.
    ASSERT_TRUE(WaitFor([&] { return !view.FrameTimer().isActive(); }));
    auto drawn = [&view](int frames)
    { return WaitFor([&] { return view.FramesDrawn() >= frames; }); };

    // Nothing asked: nothing drawn, however long the loop runs.
    int frames = view.FramesDrawn();
    QElapsedTimer idle;
    idle.start();
    // The condition turns true only after ten timer intervals, so this is a pause in which
    // unwanted frames could show up, not a wait for a result.
    WaitFor([&] { return idle.elapsed() > 10 * VNPreviewWindow::frameIntervalMs; });
    EXPECT_EQ(view.FramesDrawn(), frames);

    // A request: one frame, then rest again.
    preview.lighting.settings.backgroundColour = Colour(0, 0, 1, 1);
    preview.RequestFrame();
    ASSERT_TRUE(drawn(frames + 1));
    EXPECT_FALSE(view.FrameTimer().isActive());

    // Moving without a request (an expose draws): the time spent at rest is no orbit time.
    preview.lighting.animationType = VerticalOrbit;
    preview.lighting.animating = true;
    // Read before the grab, which is therefore frame `frames + 1`. Waiting for `frames + 4`
    // further down then needs three more frames that nobody requested.
    frames = view.FramesDrawn();
    view.grabFramebuffer();
    EXPECT_EQ(view.FramesDrawn(), frames + 1);
    // The first frame after a rest only starts the clock. If it counted the time since the last
    // frame, the light would jump by the whole idle period.
    EXPECT_EQ(preview.lighting.animationTime, 0);
    EXPECT_TRUE(view.FrameTimer().isActive());

    // The timer keeps frames coming, and they advance the orbit, until it stops.
    ASSERT_TRUE(drawn(frames + 4));
    EXPECT_GT(preview.lighting.animationTime, 0);
    preview.StopAnimation();
    ASSERT_TRUE(WaitFor([&] { return !view.FrameTimer().isActive(); }));
    // Read once the timer has stopped, so no late frame can still advance it and the comparison
    // below can be exact.
    const float stoppedAt = preview.lighting.animationTime;
    preview.RequestFrame();
    ASSERT_TRUE(drawn(view.FramesDrawn() + 1));
    EXPECT_EQ(preview.lighting.animationTime, stoppedAt);

    // A held button keeps frames coming (the light follows the cursor) until released.
    preview.input.leftButtonDown = true;
    // The flag is set directly instead of by a mouse event, so a request is needed to get the
    // first frame drawn.
    preview.RequestFrame();
    // One frame would merely answer the request; the second shows that the held button keeps them
    // coming.
    ASSERT_TRUE(drawn(view.FramesDrawn() + 2));
    EXPECT_TRUE(view.FrameTimer().isActive());
    preview.input.leftButtonDown = false;
    ASSERT_TRUE(WaitFor([&] { return !view.FrameTimer().isActive(); }));
}

namespace
{
// A widget on a display that gives it no OpenGL context.
class WidgetWithoutContext : public VNPreviewWindow
{
protected:
    // Makes the widget behave as if creation had failed, so the case can be tested on a machine
    // whose display does offer a context.
    bool ContextMade() const override { return false; }
};
} // namespace

// Without a context the widget says so once, and draws nothing from then on instead of
// trying at every frame.
TEST_F(Widget, NoContextIsToldOnceAndNoFrameIsTried)
{
    WidgetWithoutContext blank;
    std::vector<std::string> told;
    // Set before the widget is shown, since showing it is what brings the failure to light.
    blank.contextMissing = [&told](const std::string& reason) { told.push_back(reason); };
    blank.SetLightingPreview(&receiver.preview);
    blank.resize(64, 48);
    blank.show();
    ASSERT_TRUE(WaitFor([&told] { return !told.empty(); }));
    EXPECT_NE(told[0].find("no OpenGL 2.1 context"), std::string::npos) << told[0];
    EXPECT_TRUE(blank.ContextMissing());
    // The request and the second showing are new occasions to report the failure or start the
    // timer. Processing the pending events lets either happen before the counts are checked.
    receiver.preview.RequestFrame();
    blank.hide();
    blank.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_FALSE(blank.FrameTimer().isActive());
}
