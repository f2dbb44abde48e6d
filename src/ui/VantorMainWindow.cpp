/*
 * Builds the main window and joins its pages to one core. The constructor makes the core, sets up
 * the form, binds the pages and installs the callbacks the core reports through, and only then
 * restores saved state and loads the first sets. Afterwards changes come back from the core into
 * the preview boxes, while drops and right clicks are matched to a box, and so to an image type,
 * before they go to the commands object. The destructor takes down the form first and the core
 * after it.
 */
#include "VantorMainWindow.h"

#include "AnisotropyTab.h"
#include "CLIParamsHelper.h"
#include "DepthEditingTab.h"
#include "HelpTopics.h"
#include "HelpWindow.h"
#include "Image.h"
#include "ImagesTab.h"
#include "InspectionWindow.h"
#include "LogWindow.h"
#include "MapCommands.h"
#include "MapGenerationTab.h"
#include "PageFit.h"
#include "PalettesTab.h"
#include "PathFunctions.h"
#include "PictureGroup.h"
#include "PreviewCommandBar.h"
#include "PreviewTab.h"
#include "SavedLighting.h"
#include "SpineTab.h"
#include "VantorApplication.h"
#include "VantorCore.h"
#include "WheelGuard.h"
#include "WindowCallbacks.h"
#include "WindowMemory.h"
#include "WindowShortcuts.h"
#include "ui_VantorMainWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QUrl>

#include <algorithm>
#include <iostream>

namespace
{
constexpr int maxDroppedFiles = 32;
// The tab panel's width with the widest page's columns side by side.
constexpr int widestPanel = 880;

// Tabs with half the usual space beside their titles: all seven fit beside the preview
// on a 1280-pixel screen, drawn as the platform draws tabs.
class CompactTabStyle : public QProxyStyle
{
public:
    // Only the horizontal tab space changes: a platform value of 24 becomes 12, and every other
    // metric passes through.
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? value / 2 : value;
    }
};
} // namespace

VantorMainWindow::VantorMainWindow(QWidget* parent, const QStringList& files,
                                   WindowPrompts windowPrompts)
    : QMainWindow(parent), ui(new Ui::VantorMainWindow), prompts(std::move(windowPrompts))
{
    const QString resourceFolder = QString::fromStdString(
        ResourceFolderBeside(QCoreApplication::applicationDirPath().toStdString()));
    std::cout << resourceFolder.toStdString() << std::endl;

    // Made before the pages are bound, since each of them is handed this pointer.
    core = new VantorCore(resourceFolder.toStdString());
    corePointer = core;
    // The window has no handlers of its own: each page connects its own after this.
    ui->setupUi(this);
    ui->lightingPreviewWindow->SetLightingPreview(core->GetLightingPreviewPointer());
    ui->lightingPreviewWindow->core = core;
    ui->lightingPreviewWindow->contextMissing = [this](const std::string& reason)
    {
        const std::string text = "The preview cannot show anything: " + reason +
                                 ". Maps can still be generated and saved.";
        core->log.AppendText(text);
        statusBar()->showMessage(QString::fromStdString(text));
    };

    // The status bar is made now, so the tabs do not shrink under the user when the
    // first message of the live maps comes.
    commands = new MapCommands(core, ui, &prompts, statusBar(), this);
    BindPages();
    LoadArrowPictures(resourceFolder);

    imageContextMenu = new QMenu(this);
    imageContextMenu->addAction("Load from file");
    imageContextMenu->addAction("Examine image");
    imageContextMenu->addAction("Clear image");

    InstallCallbacks();
    // The boxes must be listed before the first load, or the previews it asks for would find no
    // labels to fill.
    InitialisePreviewBoxPointers();
    // Made before the saved lighting is read and the first load, so what they say is seen.
    logWindow = new LogWindow(this);
    core->log.window = logWindow;
    ui->previewWindowTab->SetLightSettingsPath(
        QString::fromStdString(SavedLighting::UserPath()),
        QString::fromStdString(SavedLighting::InstalledPath(resourceFolder.toStdString())));
    ui->previewWindowTab->InitialiseLightingSettings(false);
    WindowMemory(this, ui->tabWidget, commands, ui->imagesTab).Restore();
    commands->LoadStartingSets(files);
    // Comes after the log window is made, because the command bar's log request is connected to it
    // here.
    CreateSecondaryWindows();
    SetArrowLabels();
    FitTabsToTheirPages();
    new WindowShortcuts(this, ui, commands); // a child of the window from here on
    // What no command caught reaches the application object: said, not fatal.
    VantorApplication::SetOutOfMemoryHandler([this] { commands->TellOutOfMemory("that command"); });
}

void VantorMainWindow::FitTabsToTheirPages()
{
    // Every tab's title shows, so the panel is never narrower than the tab bar. On a wide
    // screen it grows until its widest page's columns stand side by side; on a narrow one
    // a page's columns are stacked rather than scrolled sideways.
    QTabWidget* tabs = ui->tabWidget;
    // setStyle does not take ownership, so the style is made a child of the tab bar and is
    // destroyed with it.
    auto* compact = new CompactTabStyle;
    compact->setParent(tabs->tabBar());
    tabs->tabBar()->setStyle(compact);
    tabs->setUsesScrollButtons(false);
    tabs->setMaximumWidth(std::max(tabs->maximumWidth(), widestPanel));
    // Room beyond the minimums goes three parts to the panel, two to the preview.
    QSizePolicy panel = tabs->sizePolicy();
    panel.setHorizontalPolicy(QSizePolicy::Expanding);
    tabs->setSizePolicy(panel);
    ui->horizontalLayout90->setStretchFactor(tabs, 3);
    ui->horizontalLayout90->setStretchFactor(ui->previewPanel, 2);
    // A box's choices show whole: laid out narrower, Qt cuts them off with "...", and
    // the pages would keep columns side by side that do not fit.
    for (QWidget* holder : {static_cast<QWidget*>(tabs), static_cast<QWidget*>(ui->previewBar)})
        for (QComboBox* box : holder->findChildren<QComboBox*>())
            if (!box->isEditable())
                box->setMinimumWidth(std::max(box->minimumWidth(), box->sizeHint().width()));
    // Looks only at scroll areas that are direct children of a tab page. One with no content
    // widget, or whose content is not laid out left to right, gets no PageFit.
    for (int i = 0; i < tabs->count(); ++i)
        for (QScrollArea* area :
             tabs->widget(i)->findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly))
            if (auto* columns =
                    area->widget() ? qobject_cast<QBoxLayout*>(area->widget()->layout()) : nullptr;
                columns && columns->direction() == QBoxLayout::LeftToRight)
                new PageFit(area, columns);
    for (int i = 0; i < tabs->count(); ++i)
        WheelGuard::Guard(tabs->widget(i));
}

VantorMainWindow::~VantorMainWindow()
{
    // The handler captures this window, so it is removed before the things it uses are gone.
    VantorApplication::SetOutOfMemoryHandler(nullptr);
    // The child widgets are destroyed after this body, by the base classes; by then ui and core
    // are null, and UpdatePreviewOfType returns early on a null core.
    delete ui;
    ui = nullptr;
    delete core;
    core = nullptr;
    corePointer = nullptr;
}

// Runs after setupUi, which creates the pages. Several of them receive the address of the prompts
// member, so that struct must stay in place for as long as they may ask the user something.
void VantorMainWindow::BindPages()
{
    ui->imagesTab->Bind(ui, core, commands, &prompts);
    ui->mapGenerationTab->Bind(ui, core, commands);
    ui->pictureGroup->Bind(core, commands, &prompts);
    ui->previewWindowTab->Bind(ui, core, &prompts);
    ui->palettesTab->Bind(ui, core, commands);
    ui->spineTab->Bind(ui, core, commands, &prompts);
    ui->depthEditingTab->Bind(ui, core);
    ui->anisotropyTab->Bind(ui, core, commands);
    ui->previewBar->Bind(core, &prompts);
}

// The callbacks are in place before the starting sets are loaded, so what the core reports during
// that load reaches the window.
void VantorMainWindow::InstallCallbacks()
{
    core->messageBox = [this](const std::string& text, const std::string& title)
    { prompts.message(QString::fromStdString(text), QString::fromStdString(title)); };
    core->updateAllPreviews = [this]
    {
        UpdateAllPreviews();
        ui->imagesTab->ShowCurrentSet();
    };
    core->updatePreviewOfType = [this](ImageType type) { UpdatePreviewOfType(type); };
    // The pages outlive the form object, which goes first when the window closes.
    core->updateImageSetList = [images = ui->imagesTab](const std::vector<std::string>& names)
    { images->ShowSetNames(names); };
    core->updateSpineLists = [spine = ui->spineTab](const std::vector<std::string>& animations,
                                                    const std::vector<std::string>& skins)
    { spine->ShowSkeletonChoices(animations, skins); };
    core->imageWritten = [this](const std::string& path) { commands->ImageWritten(path); };
    core->FinaliseDelegates();
}

void VantorMainWindow::CreateSecondaryWindows()
{
    helpWindow = new HelpWindow(this);
    paramsHelper = new CLIParamsHelper(this);
    paramsHelper->SetCore(core);
    // A topic names its button by object name; one with no matching button in this window is
    // skipped. The anchor is copied so that each connection keeps its own string.
    for (const HelpTopic& topic : HelpTopics())
    {
        const std::string anchor = topic.anchor;
        if (QPushButton* button = findChild<QPushButton*>(topic.button))
            connect(button, &QPushButton::clicked, this,
                    [this, anchor] { helpWindow->ShowManualAt(core->GetResourcePath(), anchor); });
    }
    connect(ui->previewBar, &PreviewCommandBar::LogRequested, logWindow, &LogWindow::show);
    connect(ui->previewBar, &PreviewCommandBar::ParamsHelperRequested, paramsHelper,
            &CLIParamsHelper::Open);
    // Captures the helper alone, not the window. The helper is also the context of the
    // connections, so they end when it is destroyed.
    const auto refresh = [helper = paramsHelper] { helper->RefreshSaveParams(); };
    connect(ui->imagesTab, &ImagesTab::ParametersChanged, paramsHelper, refresh);
    connect(ui->mapGenerationTab, &MapGenerationTab::ParametersChanged, paramsHelper, refresh);
    connect(ui->pictureGroup, &PictureGroup::ParametersChanged, paramsHelper, refresh);
    connect(ui->palettesTab, &PalettesTab::ParametersChanged, paramsHelper, refresh);
    connect(ui->anisotropyTab, &AnisotropyTab::ParametersChanged, paramsHelper, refresh);
}

// The folder is joined to the rest of the path without a separator, so it must end in one. The
// decoder's error text is not used; SetArrowLabels passes over a null picture.
void VantorMainWindow::LoadArrowPictures(const QString& resourceFolder)
{
    auto load = [&resourceFolder](const char* name)
    {
        std::string error;
        return Image::Decode((resourceFolder + "UIArrows/" + name).toStdString(), error);
    };
    downLeftArrowImage = load("DownLeftArrow.png");
    rightArrowImage = load("RightArrow.png");
    longRightArrowImage = load("LongRightArrow.png");
    upArrowImage = load("UpArrow.png");
}

void VantorMainWindow::SetArrowLabels()
{
    auto show = [](QLabel* label, const QImage& image)
    {
        if (image.isNull())
            return;
        QPixmap pixmap = QPixmap::fromImage(image);
        // Arrows squeezed between small boxes shrink to the room their label has.
        const QSize room = label->maximumSize();
        // Proportions are kept: a 64 by 32 arrow for a label limited to 32 by 32 becomes 32 by 16.
        // Smaller arrows are not enlarged.
        if (pixmap.width() > room.width() || pixmap.height() > room.height())
            pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        label->setPixmap(pixmap);
    };
    for (QLabel* label : {ui->lightProfilesToNormalsArrow, ui->normalPreviewToDepthArrow,
                          ui->paletteRightArrow1, ui->paletteRightArrow2, ui->paletteRightArrow3,
                          ui->anisotropyRightArrow1, ui->anisotropyRightArrow2, ui->dragDropArrow})
        show(label, rightArrowImage);
    show(ui->normalToPreviewArrow, downLeftArrowImage);
    // One picture serves two directions: mirrored horizontally, a right arrow points left; further
    // down, the up arrow mirrored vertically points down.
    show(ui->depthToPreviewArrow, rightArrowImage.mirrored(true, false));
    show(ui->depthToAoArrow, longRightArrowImage);
    show(ui->aoToPreviewArrow, longRightArrowImage.mirrored(true, false));
    for (QLabel* label : {ui->paletteDownArrow1, ui->paletteDownArrow2, ui->paletteDownArrow3,
                          ui->paletteDownArrow4, ui->anisotropyDownArrow})
        show(label, upArrowImage.mirrored(false, true));
    show(ui->anisotropyUpArrow, upArrowImage);
}

// ------------------------------------------------------------------ preview boxes

void VantorMainWindow::InitialisePreviewBoxPointers()
{
    previewBoxes.clear();
    // Indexing the map creates an empty list for each type, so a type given no labels below is
    // still found and simply has nothing drawn.
    for (int i = 0; i < ImageTypeCount; ++i)
        previewBoxes[ImageTypeFromIndex(i)];
    // A type may have boxes on several tabs. A label missing from these lists is neither refreshed
    // nor recognised as a target for drops and the context menu.
    previewBoxes[ImageType::Top] = {ui->topLightPreview, ui->topLightPreviewMapGen};
    previewBoxes[ImageType::Bottom] = {ui->bottomLightPreview, ui->bottomLightPreviewMapGen};
    previewBoxes[ImageType::Left] = {ui->leftLightPreview, ui->leftLightPreviewMapGen};
    previewBoxes[ImageType::Right] = {ui->rightLightPreview, ui->rightLightPreviewMapGen};
    previewBoxes[ImageType::Front] = {ui->frontLightPreview, ui->frontLightPreviewMapGen};
    previewBoxes[ImageType::Diffuse] = {ui->diffuseMapPreview, ui->diffuseMapPreviewPaletteTab};
    previewBoxes[ImageType::Specular] = {ui->specularMapPreview,
                                         ui->pictureGroup->SpecularPreview()};
    previewBoxes[ImageType::Emissive] = {ui->emissiveMapPreview};
    previewBoxes[ImageType::Silhouette] = {ui->silhouetteMapPreview,
                                           ui->silhouettePreviewDepthEditor};
    previewBoxes[ImageType::Flow] = {ui->flowMapPreview, ui->flowMapPreviewAnisotropyTab};
    previewBoxes[ImageType::Palette] = {ui->paletteMapPreview, ui->palettePreviewPalettesTab};
    previewBoxes[ImageType::Normal] = {ui->normalMapPreview, ui->normalMapPreviewMapGen};
    previewBoxes[ImageType::Depth] = {ui->depthMapPreview, ui->depthMapPreviewMapGen,
                                      ui->depthMapPreviewDepthEditor};
    previewBoxes[ImageType::AO] = {ui->aoMapPreview, ui->aoMapPreviewMapGen};
    previewBoxes[ImageType::Anisotropy] = {ui->anisotropyMapPreview,
                                           ui->anisotropyMapPreviewAnisotropyTab};
    previewBoxes[ImageType::Index] = {ui->indexMapPreview, ui->indexPreviewPalettesTab};
}

// Compares addresses, so only the label itself counts, not a widget around it. A widget that is no
// preview box gives NoSlot.
int VantorMainWindow::GetImageTypeFromWidget(QWidget* widget) const
{
    for (const auto& [type, labels] : previewBoxes)
        for (const QLabel* label : labels)
            if (label == widget)
                return ToIndex(type);
    return NoSlot;
}

namespace
{
// The shape a preview box stretches its picture to.
QSize BoxShape(const QLabel* label)
{
    // A real maximum gives a shape that does not depend on the layout having run. Qt's default
    // maximum is far above 4096, so a label without a limit falls through to its current size.
    const QSize most = label->maximumSize();
    if (most.width() < 4096 && most.height() < 4096 && !most.isEmpty())
        return most;
    // Never empty, because Letterboxed divides by the box's width or height.
    return label->size().isEmpty() ? QSize(1, 1) : label->size();
}

// A picture larger than its box, made the box's size: a full-size copy for every box of a
// 4096-pixel map would take hundreds of megabytes. Thinned by sampling first, so the
// smoothing reads no more than twice the box's pixels.
QImage Thumbnail(const QImage& picture, QSize box)
{
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    QImage smaller = picture;
    // For a box of 128, a 4096-pixel square is sampled to 256 and then smoothed to 128; a
    // 500-pixel one is under the limit of 4 * 128 = 512 and is smoothed directly.
    if (picture.width() > 4 * box.width() || picture.height() > 4 * box.height())
        smaller = picture.scaled(box * 2, Qt::KeepAspectRatio, Qt::FastTransformation);
    smaller = smaller.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return smaller.isNull() ? picture : smaller;
}

// The boxes stretch what they show to their own shape: a picture of another shape is
// padded to it with transparency first, so it is shown whole and in proportion.
QImage Letterboxed(const QImage& picture, QSize box)
{
    const qint64 w = picture.width(), h = picture.height();
    // Cross products compare the two shapes without rounding: equal products mean equal
    // proportions, which need no padding.
    if (w <= 0 || h <= 0 || w * box.height() == h * box.width())
        return picture;
    const bool wider = w * box.height() > h * box.width();
    // One side is kept and the other grows, rounded to the nearest pixel. A 200 by 100 picture for
    // a 100 by 100 box gets a height of (200 * 100 + 50) / 100 = 200 and is drawn at y = 50, with
    // clear bands above and below.
    const QSize canvas =
        wider ? QSize(int(w), int((w * box.height() + box.width() / 2) / box.width()))
              : QSize(int((h * box.width() + box.height() / 2) / box.height()), int(h));
    // Rounding can leave nothing to add: 100 by 33 for a 300 by 100 box gives (10000 + 150) / 300
    // = 33 again.
    if (canvas == picture.size())
        return picture;
    QImage padded(canvas, QImage::Format_ARGB32_Premultiplied);
    // The canvas could not be allocated; the picture is then shown stretched rather than not at
    // all.
    if (padded.isNull())
        return picture;
    padded.fill(Qt::transparent);
    QPainter painter(&padded);
    painter.drawImage((canvas.width() - picture.width()) / 2,
                      (canvas.height() - picture.height()) / 2, picture);
    return padded;
}
} // namespace

void VantorMainWindow::UpdatePreviewOfType(ImageType type)
{
    if (!core)
        return;
    const Image* image = core->GetCurrentBitmapByType(type);
    if (!image)
        return;
    const auto boxes = previewBoxes.find(type);
    if (boxes == previewBoxes.end())
        return;
    // Boxes of the same shape share one pixmap, so scaling and padding run once per shape.
    // Indexing inserts a null pixmap, which is the sign that this shape is still to be made.
    std::map<std::pair<int, int>, QPixmap> byShape;
    for (QLabel* label : boxes->second)
    {
        const QSize box = BoxShape(label);
        QPixmap& pixmap = byShape[{box.width(), box.height()}];
        // The thumbnail is sized in device pixels: a 100-pixel box on a screen with ratio 2 gets
        // up to 200. The padding needs only the box's proportions, so it takes the unscaled size.
        if (pixmap.isNull())
            pixmap = QPixmap::fromImage(Letterboxed(
                Thumbnail(image->GetColourPlane(), box * label->devicePixelRatioF()), box));
        label->setPixmap(pixmap);
    }
}

void VantorMainWindow::UpdateAllPreviews()
{
    // Every change of the current set passes here.
    ui->pictureGroup->ShowCurrentSet();
    // Covers the indices from Top to Index, both included, so it depends on how the types are
    // numbered.
    for (int i = ToIndex(ImageType::Top); i <= ToIndex(ImageType::Index); ++i)
        UpdatePreviewOfType(ImageTypeFromIndex(i));
}

// ------------------------------------------------------------------ loading

bool VantorMainWindow::OpenImageSets(const QStringList& files)
{
    return commands->OpenImageSets(files);
}

// Accepts every drag; one that carries no URLs is turned away in dropEvent.
void VantorMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    event->setDropAction(Qt::TargetMoveAction);
    event->accept();
}

void VantorMainWindow::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
    {
        if (files.size() == maxDroppedFiles)
            break;
        files << url.toLocalFile();
    }
    // The widget under the cursor at the moment of the drop decides between filling one slot and
    // opening sets.
    DropFiles(files, QApplication::widgetAt(QCursor::pos()));
}

void VantorMainWindow::DropFiles(const QStringList& files, QWidget* target)
{
    if (files.isEmpty())
        return;
    // Away from the preview boxes the files open as sets; over a box only the first file is used,
    // since it goes into that one slot. The list is cut to the limit here too, so a direct call
    // keeps it.
    const int slot = GetImageTypeFromWidget(target);
    if (slot == NoSlot)
    {
        OpenImageSets(files.mid(0, maxDroppedFiles));
        return;
    }
    commands->SlotLoaded(ImageTypeFromIndex(slot), files.first());
}

void VantorMainWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton)
        return;
    const QPoint at = QCursor::pos();
    OpenContextMenu(QApplication::widgetAt(at), at);
}

void VantorMainWindow::OpenContextMenu(QWidget* target, const QPoint& globalPos)
{
    const int slot = GetImageTypeFromWidget(target);
    if (slot == NoSlot)
        return;
    const ImageType type = ImageTypeFromIndex(slot);
    const QAction* chosen = prompts.chooseAction(imageContextMenu, globalPos);
    if (!chosen)
        return;
    // The choices are told apart by their text, which must match the labels given to the menu in
    // the constructor; changing one side alone makes the choice do nothing.
    if (chosen->text() == "Load from file")
    {
        const QString file = prompts.openFile(this, "Open Image", MapCommands::imageFilter);
        if (file.isNull())
            return;
        commands->SlotLoaded(type, file);
    }
    else if (chosen->text() == "Examine image")
    {
        // Deletes itself on closing, and one still open goes with this window, its parent. Each
        // choice makes a new window, so several can be open at once.
        auto* inspection = new InspectionWindow(this);
        inspection->setAttribute(Qt::WA_DeleteOnClose);
        inspection->SetImage(core->GetCurrentBitmapByType(type));
        inspection->show();
    }
    else if (chosen->text() == "Clear image")
    {
        commands->SlotCleared(type);
    }
}

void VantorMainWindow::closeEvent(QCloseEvent* event)
{
    // A refusal keeps the window open. The window's state is stored only after consent, just
    // before the event is accepted.
    if (commands->ConfirmDiscardUnsaved())
    {
        WindowMemory(this, ui->tabWidget, commands, ui->imagesTab).Remember();
        event->accept();
    }
    else
        event->ignore();
}
