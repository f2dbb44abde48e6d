/*
 * Passes the bar's buttons on: the camera reset and renders go to the core and its preview, while
 * the log and helper windows are requested by signal. A render is only prepared here; the preview
 * makes it in its next frame and calls renderFinished, and a failure is then queued for
 * ReportRender. Bind must run first, with prompts if renders are wanted, as no file can be chosen
 * without them.
 */
#include "PreviewCommandBar.h"

#include "LightingPreview.h"
#include "VantorCore.h"
#include "WindowPrompts.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPointer>

PreviewCommandBar::PreviewCommandBar(QWidget* parent) : QWidget(parent) {}

void PreviewCommandBar::Bind(VantorCore* core)
{
    this->core = core;
    // Finds the buttons by object name, so they must already be children of the bar. Call Bind
    // once: a second call would connect the slots again and run each twice per click.
    QMetaObject::connectSlotsByName(this);
}

void PreviewCommandBar::Bind(VantorCore* core, WindowPrompts* prompts)
{
    this->prompts = prompts;
    Bind(core);
    // The render runs inside the preview's paint: the message waits for the event loop.
    QPointer<PreviewCommandBar> bar(this);
    // The preview may outlive the bar, so the handler holds a guarded pointer that turns null when
    // the bar is destroyed.
    core->GetLightingPreviewPointer()->renderFinished =
        [bar](const std::string& path, const std::string& error)
    {
        // An empty error means the render was written, and nothing is said. The texts are copied
        // into the queued call, since the references may be gone by the time it runs.
        if (bar && !error.empty())
            QMetaObject::invokeMethod(
                bar,
                [bar, p = QString::fromStdString(path), e = QString::fromStdString(error)]
                {
                    if (bar)
                        bar->ReportRender(p, e);
                },
                Qt::QueuedConnection);
    };
}

void PreviewCommandBar::ReportRender(const QString& path, const QString& error)
{
    if (prompts && prompts->message)
        prompts->message("Couldn't save the lighting render to " + path + ": " + error + ".",
                         "Render not saved");
}

void PreviewCommandBar::on_renderLightingButton_clicked()
{
    // Looked up by name; a box that is not found counts as unticked.
    auto* animate = findChild<QCheckBox*>("renderWithAnimationCheck");
    auto* nativeRes = findChild<QCheckBox*>("nativeResRenderCheck");
    const bool gif = animate && animate->isChecked();
    const QString proposed =
        QString::fromStdString(gif ? core->GetCustomFilename("_Preview", "gif")
                                   : core->GetCustomFilename("_Render", "png"));
    const QString caption = gif ? "Save light animation" : "Save lighting render";
    const QString filter = gif ? "GIF Files (*.gif)" : "Image Files (*.png *.jpg *.bmp)";
    QString chosen =
        prompts && prompts->saveFile ? prompts->saveFile(window(), caption, proposed, filter) : "";
    // A cancelled dialog asks for nothing.
    if (chosen.isEmpty())
        return;
    // The format follows the extension; a name typed without one gets the filter's.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += gif ? ".gif" : ".png";
    LightingPreview* preview = core->GetLightingPreviewPointer();
    // UTF-8 keeps file names with characters outside Latin-1 intact.
    preview->renderFilename = chosen.toUtf8().toStdString();
    preview->display.renderAtNativeResolution = nativeRes && nativeRes->isChecked();
    // Exactly one of the two flags is set, so a request left over from the other kind is cleared.
    preview->recordGif = gif;
    preview->takeScreenshot = !gif;
    preview->RequestFrame(); // the render is made by the next frame
}

void PreviewCommandBar::on_resetCameraButton_clicked()
{
    core->ResetCamera();
}

void PreviewCommandBar::on_showLogButton_clicked()
{
    emit LogRequested();
}

void PreviewCommandBar::on_showParamsHelperButton_clicked()
{
    emit ParamsHelperRequested();
}
