#include "VantorMainWindow.h"

#include "CLIParamsHelper.h"
#include "HelpTopics.h"
#include "HelpWindow.h"
#include "InspectionWindow.h"
#include "LightingPreview.h"
#include "LiveMaps.h"
#include "LogWindow.h"
#include "MemberFileWatcher.h"
#include "QtVN.h"
#include "VantorCore.h"
#include "WindowCallbacks.h"
#include "ui_VantorMainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QUrl>

#include <algorithm>
#include <iostream>

namespace
{
const char* const imageFilter = "Image Files (*.png *.jpg *.bmp)";
constexpr int maxDroppedFiles = 32;

// Busy cursor for the length of a generation.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

std::vector<std::string> ToUtf8(const QStringList& files)
{
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(file.toStdString());
    return paths;
}

QString MapName(ImageType type)
{
    switch (type)
    {
    case ImageType::Normal:
        return "normal map";
    case ImageType::Depth:
        return "depth map";
    case ImageType::AO:
        return "AO map";
    case ImageType::Palette:
        return "palette";
    case ImageType::Index:
        return "index map";
    case ImageType::Anisotropy:
        return "anisotropy map";
    default:
        return "map";
    }
}
} // namespace

const VantorMainWindow::Generation VantorMainWindow::normalsGeneration = {
    ImageType::Normal, "normals", &VantorCore::CheckNormalsTime, 1200000,
    "This process is estimated to take some time (more than ten seconds). This is affected by "
    "the size and number of images being processed. Are you sure you want to proceed?"};
const VantorMainWindow::Generation VantorMainWindow::depthGeneration = {
    ImageType::Depth, "depth", &VantorCore::CheckDepthTime, 100000000,
    "This process is estimated to take some time (more than ten seconds). This is affected by "
    "the size and number of images and the number of depth iterations selected. Are you sure "
    "you want to proceed?"};
const VantorMainWindow::Generation VantorMainWindow::aoGeneration = {
    ImageType::AO, "AO", &VantorCore::CheckAOTime, 30000000,
    "This process is estimated to take some time (more than ten seconds). This is affected by "
    "the size and number of imagesand the ratio of box size to step size. Are you sure you want "
    "to proceed?"};

VantorMainWindow::VantorMainWindow(QWidget* parent, const QStringList& files,
                                   WindowPrompts windowPrompts)
    : QMainWindow(parent), ui(new Ui::VantorMainWindow), prompts(std::move(windowPrompts))
{
    const QString resourceFolder = QCoreApplication::applicationDirPath() + "/../Resources/";
    std::cout << resourceFolder.toStdString() << std::endl;

    core = new VantorCore(resourceFolder.toStdString());
    corePointer = core;
    ui->setupUi(this);
    windowPointer = this;
    uiPointer = ui;
    ui->lightingPreviewWindow->lightingPreview = core->GetLightingPreviewPointer();
    ui->lightingPreviewWindow->core = core;

    FillFixedChoosers();
    for (QWidget* hidden : {ui->normalCLIParams, ui->depthCLIParams, ui->aoCLIParams,
                            ui->paletteCLIParams, ui->anisotropyCLIParams})
        hidden->hide();
    LoadArrowPictures(resourceFolder);

    imageContextMenu = new QMenu(this);
    imageContextMenu->addAction("Load from file");
    imageContextMenu->addAction("Examine image");
    imageContextMenu->addAction("Clear image");

    watcher = new MemberFileWatcher(this);
    connect(watcher, &MemberFileWatcher::MemberChanged, this, &VantorMainWindow::MemberChanged);
    connect(watcher, &MemberFileWatcher::MemberUnreadable, this,
            [this](const QString& path)
            { LogLine("Couldn't reload " + path + ": it could not be read as an image."); });
    connect(watcher, &MemberFileWatcher::MemberRemoved, this,
            [this](const QString& path)
            {
                LogLine(path + " was removed; its slot keeps what was loaded, and the file is "
                               "loaded again if it comes back.");
            });

    InstallCallbacks();
    CreateLiveMaps();
    InitialisePreviewBoxPointers();
    lightSettingsPath = resourceFolder + "DefaultLightSettings.txt";
    InitialiseLightingSettings(false);
    LoadInitialSets(files);
    CreateSecondaryWindows();

    frameTimer.setInterval(100);
    connect(&frameTimer, &QTimer::timeout, this, &VantorMainWindow::AdvanceFrame);
    connect(&saveButtonTimer, &QTimer::timeout, this, &VantorMainWindow::ReenableSaveButton);
    SetArrowLabels();
}

VantorMainWindow::~VantorMainWindow()
{
    delete ui;
    ui = nullptr;
    uiPointer = nullptr;
    delete core;
    core = nullptr;
    windowPointer = nullptr;
    corePointer = nullptr;
}

void VantorMainWindow::InstallCallbacks()
{
    core->messageBox = [this](const std::string& text, const std::string& title)
    { prompts.message(QString::fromStdString(text), QString::fromStdString(title)); };
    core->updateAllPreviews = UpdateAllImagePreviews;
    core->updatePreviewOfType = UpdateImagePreviewByType;
    core->updateImageSetList = UpdateImageSetSelectors;
    core->updateSpineLists = UpdateSpineSelectors;
    core->imageWritten = [this](const std::string& path) { ImageWritten(path); };
    core->FinaliseDelegates();
}

void VantorMainWindow::CreateSecondaryWindows()
{
    helpWindow = new HelpWindow(this);
    logWindow = new LogWindow(this);
    core->log.window = logWindow;
    paramsHelper = new CLIParamsHelper(this);
    paramsHelper->SetCore(core);
    for (const HelpTopic& topic : HelpTopics())
    {
        const std::string anchor = topic.anchor;
        if (QPushButton* button = findChild<QPushButton*>(topic.button))
            connect(button, &QPushButton::clicked, this,
                    [this, anchor] { helpWindow->ShowManualAt(core->GetResourcePath(), anchor); });
    }
}

void VantorMainWindow::FillFixedChoosers()
{
    ui->normalAlphaChooser->addItems({"Empty", "Opacity", "Depth"});
    ui->animationStyleChooser->addItems(
        {"None (follow cursor)", "Vertical orbit", "Horizontal orbit"});
    ui->shaderChooser->addItems({"Standard Phong", "Cel/palette shader", "Phong/Ward anisotropic"});
    // Filling the format chooser must not reach the core as a user's choice.
    const QSignalBlocker blocker(ui->anisotropyFormatChooser);
    ui->anisotropyFormatChooser->addItems(
        {"Standard vector format", "Angle-doubled vector format", "Orientation angle format"});
}

void VantorMainWindow::LoadArrowPictures(const QString& resourceFolder)
{
    downLeftArrowImage.load(resourceFolder + "UIArrows/DownLeftArrow.png");
    rightArrowImage.load(resourceFolder + "UIArrows/RightArrow.png");
    longRightArrowImage.load(resourceFolder + "UIArrows/LongRightArrow.png");
    upArrowImage.load(resourceFolder + "UIArrows/UpArrow.png");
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
        if (pixmap.width() > room.width() || pixmap.height() > room.height())
            pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        label->setPixmap(pixmap);
    };
    for (QLabel* label : {ui->lightProfilesToNormalsArrow, ui->normalPreviewToDepthArrow,
                          ui->paletteRightArrow1, ui->paletteRightArrow2, ui->paletteRightArrow3,
                          ui->anisotropyRightArrow1, ui->anisotropyRightArrow2, ui->dragDropArrow})
        show(label, rightArrowImage);
    show(ui->normalToPreviewArrow, downLeftArrowImage);
    show(ui->depthToPreviewArrow, rightArrowImage.mirrored(true, false));
    show(ui->depthToAoArrow, longRightArrowImage);
    show(ui->aoToPreviewArrow, longRightArrowImage.mirrored(true, false));
    for (QLabel* label : {ui->paletteDownArrow1, ui->paletteDownArrow2, ui->paletteDownArrow3,
                          ui->paletteDownArrow4, ui->anisotropyDownArrow})
        show(label, upArrowImage.mirrored(false, true));
    show(ui->anisotropyUpArrow, upArrowImage);
}

void VantorMainWindow::LoadInitialSets(const QStringList& files)
{
    if (!files.isEmpty() && core->LoadMultipleImageSets(ToUtf8(files)))
    {
        ui->imageSetList->setCurrentRow(0);
        core->SelectImageSet(0);
    }
    else
    {
        core->LoadDefaultSet();
    }
    SetsLoaded();
}

void VantorMainWindow::InitialisePreviewBoxPointers()
{
    previewBoxes.clear();
    for (int i = 0; i < ImageTypeCount; ++i)
        previewBoxes[ImageTypeFromIndex(i)];
    previewBoxes[ImageType::Top] = {ui->topLightPreview, ui->topLightPreviewMapGen};
    previewBoxes[ImageType::Bottom] = {ui->bottomLightPreview, ui->bottomLightPreviewMapGen};
    previewBoxes[ImageType::Left] = {ui->leftLightPreview, ui->leftLightPreviewMapGen};
    previewBoxes[ImageType::Right] = {ui->rightLightPreview, ui->rightLightPreviewMapGen};
    previewBoxes[ImageType::Front] = {ui->frontLightPreview, ui->frontLightPreviewMapGen};
    previewBoxes[ImageType::Diffuse] = {ui->diffuseMapPreview, ui->diffuseMapPreviewPaletteTab};
    previewBoxes[ImageType::Specular] = {ui->specularMapPreview};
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

int VantorMainWindow::GetImageTypeFromWidget(QWidget* widget) const
{
    for (const auto& [type, labels] : previewBoxes)
        for (const QLabel* label : labels)
            if (label == widget)
                return ToIndex(type);
    return NoSlot;
}

// ------------------------------------------------------------------ loading

bool VantorMainWindow::OpenImageSets(const QStringList& files)
{
    if (!ConfirmDiscardUnsaved())
        return false;
    if (!core->LoadMultipleImageSets(ToUtf8(files)))
        return false;
    SetsLoaded();
    return true;
}

void VantorMainWindow::SetsLoaded()
{
    sessionMaps.Reset(core->GetImageSetCount());
    WatchLoadedMembers();
}

void VantorMainWindow::WatchLoadedMembers()
{
    watcher->Clear();
    for (int set = 0; set < core->GetImageSetCount(); ++set)
    {
        ImageProcessor* processor = core->GetProcessor(set);
        for (int i = 0; processor && i < ImageTypeCount; ++i)
        {
            const ImageType type = ImageTypeFromIndex(i);
            if (processor->IsLoaded(type))
                watcher->Watch(QString::fromStdString(core->GetSetFilenameByType(set, type)), set,
                               type);
        }
    }
}

void VantorMainWindow::on_loadImageSetButton_clicked()
{
    const QStringList files = prompts.openFiles(this, "Open Images", imageFilter);
    if (files.isEmpty() || !OpenImageSets(files))
        return;
    ui->imageSetList->setCurrentRow(0);
    core->SelectImageSet(0);
    RefreshSaveParams();
}

void VantorMainWindow::on_imageSetList_clicked(const QModelIndex& index)
{
    core->SelectImageSet(index.row());
    RefreshSaveParams();
}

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
    DropFiles(files, QApplication::widgetAt(QCursor::pos()));
}

void VantorMainWindow::DropFiles(const QStringList& files, QWidget* target)
{
    if (files.isEmpty())
        return;
    const int slot = GetImageTypeFromWidget(target);
    if (slot == NoSlot)
    {
        OpenImageSets(files.mid(0, maxDroppedFiles));
        return;
    }
    const ImageType type = ImageTypeFromIndex(slot);
    core->LoadImageOfType(files.first().toStdString(), type);
    const int set = core->GetCurrentIndex();
    sessionMaps.Forget(set, type);
    if (core->HasNonDefaultImageOfType(type))
        watcher->Watch(files.first(), set, type);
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
    const int set = core->GetCurrentIndex();
    if (chosen->text() == "Load from file")
    {
        const QString file = prompts.openFile(this, "Open Image", imageFilter);
        if (file.isNull())
            return;
        core->LoadImageOfType(file.toStdString(), type);
        sessionMaps.Forget(set, type);
        if (core->HasNonDefaultImageOfType(type))
            watcher->Watch(file, set, type);
    }
    else if (chosen->text() == "Examine image")
    {
        auto* inspection = new InspectionWindow(this);
        inspection->setAttribute(Qt::WA_DeleteOnClose);
        inspection->SetImage(core->GetCurrentBitmapByType(type));
        inspection->show();
    }
    else if (chosen->text() == "Clear image")
    {
        core->LoadDefaultImageOfType(type);
        sessionMaps.Forget(set, type);
    }
}

// ------------------------------------------------------------------ frame animation

void VantorMainWindow::on_imageSetAnimateCheckbox_toggled(bool checked)
{
    if (checked)
        frameTimer.start(ui->millisPerFramePicker->value());
    else
        frameTimer.stop();
}

void VantorMainWindow::on_framesPerSecondPicker_valueChanged(int fps)
{
    ui->millisPerFramePicker->setValue(1000 / fps);
}

void VantorMainWindow::on_millisPerFramePicker_valueChanged(int ms)
{
    ui->framesPerSecondPicker->setValue(1000 / ms);
    frameTimer.setInterval(ui->millisPerFramePicker->value());
}

void VantorMainWindow::AdvanceFrame()
{
    const int count = ui->imageSetList->count();
    const int row = ui->imageSetList->currentRow();
    ui->imageSetList->setCurrentRow(row == count - 1 ? 0 : row + 1);
    core->SelectImageSet(ui->imageSetList->currentRow());
}

// ------------------------------------------------------------------ parameters

void VantorMainWindow::on_bendNormalsPicker_valueChanged(double value)
{
    // Finishing an edit repeats the value: no new maps for that.
    const bool changed = core->normalBend != static_cast<float>(value);
    core->normalBend = static_cast<float>(value);
    if (changed)
        ParameterChanged(ImageType::Normal);
    RefreshSaveParams();
}

void VantorMainWindow::on_bendNormalsPicker_editingFinished()
{
    on_bendNormalsPicker_valueChanged(ui->bendNormalsPicker->value());
}

void VantorMainWindow::on_rotateNormalsDial_sliderMoved(int value)
{
    const int direction = 270 - value;
    ui->rotateNormalsDirectionPicker->setValue(direction < 0 ? 630 - value : direction);
}

void VantorMainWindow::on_rotateNormalsDial_sliderPressed()
{
    on_rotateNormalsDial_sliderMoved(ui->rotateNormalsDial->value());
}

void VantorMainWindow::on_rotateNormalsDirectionPicker_valueChanged(int value)
{
    core->normalRotationDirection = static_cast<float>(value);
    ParameterChanged(ImageType::Normal);
    const QSignalBlocker blocker(ui->rotateNormalsDial);
    ui->rotateNormalsDial->setValue(630 - value <= 360 ? 630 - value : 270 - value);
    RefreshSaveParams();
}

void VantorMainWindow::on_rotateNormalsAmountPicker_valueChanged(int value)
{
    core->normalRotationAmount = static_cast<float>(value);
    ParameterChanged(ImageType::Normal);
    RefreshSaveParams();
}

void VantorMainWindow::on_flipYCheck_toggled(bool checked)
{
    core->SetNormalsFlippedYStatus(checked);
    ParameterChanged(ImageType::Normal);
    RefreshSaveParams();
}

void VantorMainWindow::on_autofixFlatNormalsCheck_toggled(bool checked)
{
    core->autofixFlatNormals = checked;
    ParameterChanged(ImageType::Normal);
    RefreshSaveParams();
}

void VantorMainWindow::on_lowFrequencyEmphasisSlider_sliderMoved(int value)
{
    core->lowFrequencyEmphasis = static_cast<float>(value / 20.0);
    ParameterChanged(ImageType::Depth);
    RefreshSaveParams();
}

void VantorMainWindow::on_respectSelectedEdgesCheckbox_toggled(bool checked)
{
    core->respectSelectedEdges = checked;
    ParameterChanged(ImageType::Depth);
}

void VantorMainWindow::on_refinementStepsPicker_valueChanged(int value)
{
    core->depthRefinementSteps = value;
    ParameterChanged(ImageType::Depth);
    RefreshSaveParams();
}

void VantorMainWindow::on_aoFlatnessSlider_valueChanged(int value)
{
    core->aoLightFlatness = static_cast<float>(value) * 0.1f;
    ParameterChanged(ImageType::AO);
    RefreshSaveParams();
}

void VantorMainWindow::on_coneGradientPicker_valueChanged(double value)
{
    core->aoConeGradient = static_cast<float>(value);
    ParameterChanged(ImageType::AO);
    RefreshSaveParams();
}

void VantorMainWindow::on_boxSizePicker_valueChanged(int value)
{
    core->aoBoxSize = value;
    ParameterChanged(ImageType::AO);
    RefreshSaveParams();
}

void VantorMainWindow::on_stepSizePicker_valueChanged(int value)
{
    core->aoStepSize = value;
    ParameterChanged(ImageType::AO);
    RefreshSaveParams();
}

void VantorMainWindow::on_paletteHeightPicker_valueChanged(int value)
{
    core->paletteHeight = value;
    RefreshSaveParams();
}

void VantorMainWindow::on_sampleLightingCheck_toggled(bool checked)
{
    core->paletteSampleLighting = checked;
    RefreshSaveParams();
}

void VantorMainWindow::on_anisotropyExpansionsPicker_valueChanged(int value)
{
    core->anisotropyExpansionCount = value;
    RefreshSaveParams();
}

void VantorMainWindow::on_anisotropyFormatChooser_currentIndexChanged(int index)
{
    core->anisotropyFormat = index;
    RefreshSaveParams();
}

void VantorMainWindow::ShowParams(const std::string& params)
{
    QMessageBox box;
    box.setWindowTitle("Command line arguments");
    box.setInformativeText(QString::fromStdString(params));
    box.exec();
}

void VantorMainWindow::on_normalCLIParams_clicked()
{
    ShowParams(core->GetNormalCLIParams());
}

void VantorMainWindow::on_depthCLIParams_clicked()
{
    ShowParams(core->GetDepthCLIParams());
}

void VantorMainWindow::on_aoCLIParams_clicked()
{
    ShowParams(core->GetAOCLIParams());
}

void VantorMainWindow::on_paletteCLIParams_clicked()
{
    ShowParams(core->GetPaletteCLIParams());
}

void VantorMainWindow::on_anisotropyCLIParams_clicked()
{
    ShowParams(core->GetAnisotropyCLIParams());
}

void VantorMainWindow::RefreshSaveParams()
{
    if (paramsHelper)
        paramsHelper->RefreshSaveParams();
}

void VantorMainWindow::on_showLogButton_clicked()
{
    logWindow->show();
}

void VantorMainWindow::on_showParamsHelperButton_clicked()
{
    paramsHelper->Open();
}

void VantorMainWindow::LogLine(const QString& text)
{
    core->log.AppendText(text.toStdString());
}

// ------------------------------------------------------------------ generation

bool VantorMainWindow::GenerateOnCurrent(ImageType map)
{
    bool produced = false;
    switch (map)
    {
    case ImageType::Normal:
        produced = core->AttemptNormalGeneration();
        break;
    case ImageType::Depth:
        produced = core->AttemptDepthGeneration();
        break;
    case ImageType::AO:
        produced = core->AttemptAOGeneration();
        break;
    case ImageType::Palette:
        produced = core->AttemptPaletteGeneration();
        break;
    case ImageType::Index:
        produced = core->AttemptIndexGeneration();
        break;
    case ImageType::Anisotropy:
        produced = core->AttemptAnisotropyGeneration();
        break;
    default:
        break;
    }
    if (produced)
        sessionMaps.MarkGenerated(core->GetCurrentIndex(), map);
    return produced;
}

bool VantorMainWindow::GenerateOnAllSets(ImageType map)
{
    const int count = core->GetImageSetCount();
    QProgressDialog progress(
        QString("Generating %1 for %2 image sets...").arg(MapName(map)).arg(count), "Cancel", 0,
        count, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    bool complete = true;
    for (int set = 0; set < count; ++set)
    {
        progress.setValue(set);
        if (progress.wasCanceled())
        {
            LogLine(QString("Generation cancelled after %1 of %2 sets.").arg(set).arg(count));
            complete = false;
            break;
        }
        core->SelectImageSet(set);
        // A palette that cannot be made stops the run, as the index maps need it.
        if (!GenerateOnCurrent(map) && map == ImageType::Palette)
        {
            complete = false;
            break;
        }
    }
    progress.setValue(count);
    core->SelectImageSet(ui->imageSetList->currentRow());
    return complete;
}

void VantorMainWindow::Generate(ImageType map, const Generation* warning)
{
    const bool all = ui->processAllSetsCheck->isChecked();
    if (warning && (core->*(warning->estimate))(all) > warning->threshold &&
        !prompts.yesNo(warning->warning, "Long process warning"))
        return;
    const BusyCursor busy;
    if (all)
        GenerateOnAllSets(map);
    else
        GenerateOnCurrent(map);
}

void VantorMainWindow::on_generateNormalsButton_clicked()
{
    Generate(ImageType::Normal, &normalsGeneration);
}

void VantorMainWindow::on_generateDepthButton_clicked()
{
    Generate(ImageType::Depth, &depthGeneration);
}

void VantorMainWindow::on_generateAoButton_clicked()
{
    Generate(ImageType::AO, &aoGeneration);
}

void VantorMainWindow::on_generatePaletteButton_clicked()
{
    Generate(ImageType::Palette);
}

void VantorMainWindow::on_generateIndexButton_clicked()
{
    Generate(ImageType::Index);
}

void VantorMainWindow::on_generateAnisotropyButton_clicked()
{
    Generate(ImageType::Anisotropy);
}

// ------------------------------------------------------------------ saving

void VantorMainWindow::SaveSingleMap(ImageType required, ImageType saved,
                                     const QString& missingText, const QString& missingTitle)
{
    if (!core->HasNonDefaultImageOfType(required))
    {
        core->messageBox(missingText.toStdString(), missingTitle.toStdString());
        return;
    }
    const QString proposed = QString::fromStdString(core->GetDefaultFilenameByType(saved));
    const QString file = prompts.saveFile(this, "Save Image", proposed, imageFilter);
    if (file.isEmpty())
        return;
    if (core->SaveCurrentImageByType(saved, file.toStdString()))
        sessionMaps.MarkSaved(core->GetCurrentIndex(), saved);
}

void VantorMainWindow::on_saveNormalsButton_clicked()
{
    const QString alpha = ui->normalAlphaChooser->currentText();
    const ImageType saved = alpha == "Empty"     ? ImageType::Normal
                            : alpha == "Opacity" ? ImageType::NormalOpacity
                                                 : ImageType::NormalDepth;
    SaveSingleMap(ImageType::Normal, saved, "You haven't created a normal map to save!",
                  "No normal map created");
}

void VantorMainWindow::on_saveDepthButton_clicked()
{
    SaveSingleMap(ImageType::Depth, ImageType::Depth, "You haven't created a depth map to save!",
                  "No depth map created");
}

void VantorMainWindow::on_saveAoButton_clicked()
{
    SaveSingleMap(ImageType::AO, ImageType::AO, "You haven't created an AO map to save!",
                  "No AO map created");
}

void VantorMainWindow::on_savePaletteButton_clicked()
{
    SaveSingleMap(ImageType::Palette, ImageType::Palette, "You haven't created a palette to save!",
                  "No palette created");
}

void VantorMainWindow::on_saveIndexButton_clicked()
{
    SaveSingleMap(ImageType::Index, ImageType::Index, "You haven't created an index map to save!",
                  "No index map created");
}

void VantorMainWindow::on_saveAnisotropyButton_clicked()
{
    SaveSingleMap(ImageType::Anisotropy, ImageType::Anisotropy,
                  "You haven't created an anisotropy map to save!", "No anisotropy map created");
}

bool VantorMainWindow::SaveTypeOfCurrent(ImageType type, QStringList* failed)
{
    if (core->SaveCurrentImageByType(type))
    {
        sessionMaps.MarkSaved(core->GetCurrentIndex(), type);
        return true;
    }
    if (failed)
        failed->append(QString::fromStdString(core->GetDefaultFilenameByType(type)));
    return false;
}

void VantorMainWindow::SaveImageSet()
{
    QStringList failed;
    SaveCheckedOutputs(&failed);
}

void VantorMainWindow::SaveCheckedOutputs(QStringList* failed)
{
    const std::pair<QCheckBox*, ImageType> outputs[] = {
        {ui->saveNormalCheck, ImageType::Normal},
        {ui->saveDepthCheck, ImageType::Depth},
        {ui->saveAoCheck, ImageType::AO},
        {ui->savePaletteCheck, ImageType::Palette},
        {ui->saveIndexCheck, ImageType::Index},
        {ui->saveAnisotropyCheck, ImageType::Anisotropy},
        {ui->saveNormalOpacityCheck, ImageType::NormalOpacity},
        {ui->saveNormalDepthCheck, ImageType::NormalDepth}};
    for (const auto& [check, type] : outputs)
        if (check->isChecked())
            SaveTypeOfCurrent(type, failed);
}

bool VantorMainWindow::SaveOutputs(bool allSets, QStringList* failed)
{
    if (allSets)
    {
        for (int row = 0; row < ui->imageSetList->count(); ++row)
        {
            core->SelectImageSet(row);
            SaveCheckedOutputs(failed);
        }
    }
    else
    {
        SaveCheckedOutputs(failed);
    }
    core->SelectImageSet(ui->imageSetList->currentRow());
    return failed->isEmpty();
}

void VantorMainWindow::on_saveOutputSetButton_clicked()
{
    if (!prompts.yesNo("This will save all the outputs that you've generated, with their default "
                       "names. It will overwrite existing files with the same if there are any. "
                       "Are you sure this is what you want?",
                       "Save image set output?"))
        return;
    QStringList failed;
    if (!SaveOutputs(ui->saveAllOutputSetsCheck->isChecked(), &failed))
    {
        prompts.message("These files could not be written:\n" + failed.join("\n"),
                        "Output set not saved");
        return;
    }
    ui->saveOutputSetButton->setText("Saved!");
    ui->saveOutputSetButton->setEnabled(false);
    saveButtonTimer.start(2000);
}

void VantorMainWindow::ReenableSaveButton()
{
    ui->saveOutputSetButton->setText("Save output set");
    ui->saveOutputSetButton->setEnabled(true);
    saveButtonTimer.stop();
}

// ------------------------------------------------------------------ unsaved maps

bool VantorMainWindow::ConfirmDiscardUnsaved()
{
    if (!sessionMaps.AnyUnsaved())
        return true;
    QStringList lines;
    for (int set = 0; set < core->GetImageSetCount(); ++set)
        for (ImageType type : sessionMaps.Unsaved(set))
            lines << QString::fromStdString(core->GetSetFilenameByType(set, type));
    const UnsavedChoice choice =
        prompts.unsaved("These generated maps have not been saved:\n" + lines.join("\n") +
                        "\n\nSave them under these names before going on?");
    if (choice == UnsavedChoice::Cancel)
        return false;
    if (choice == UnsavedChoice::Discard)
        return true;
    QStringList failed;
    const int current = ui->imageSetList->currentRow();
    for (int set = 0; set < core->GetImageSetCount(); ++set)
    {
        core->SelectImageSet(set);
        for (ImageType type : sessionMaps.Unsaved(set))
            SaveTypeOfCurrent(type, &failed);
    }
    core->SelectImageSet(current);
    return failed.isEmpty();
}

void VantorMainWindow::closeEvent(QCloseEvent* event)
{
    if (ConfirmDiscardUnsaved())
        event->accept();
    else
        event->ignore();
}

// ------------------------------------------------------------------ files changed on disk

void VantorMainWindow::ImageWritten(const std::string& path)
{
    watcher->NoteOwnWrite(QString::fromStdString(path));
}

void VantorMainWindow::MemberChanged(int set, int typeIndex, const QString& path)
{
    ImageProcessor* processor = core->GetProcessor(set);
    if (!processor)
        return;
    const ImageType type = ImageTypeFromIndex(typeIndex);
    const int current = core->GetCurrentIndex();
    core->SelectImageSet(set);
    core->LoadImageOfType(path.toStdString(), type);
    LogLine("Reloaded " + path + ", which changed on disk.");
    const std::vector<ImageType> regenerate = sessionMaps.GeneratedFrom(set, type);
    sessionMaps.Forget(set, type);
    if (!regenerate.empty())
    {
        const BusyCursor busy;
        RegenerateInOrder(regenerate,
                          [this, set](ImageType map, bool produced)
                          {
                              if (produced)
                              {
                                  LogLine("Regenerated the " + MapName(map) + " from it.");
                                  return;
                              }
                              LogLine("Couldn't regenerate the " + MapName(map) +
                                      " from it; the slot was cleared.");
                              sessionMaps.MarkSaved(set, map); // nothing left to lose
                          });
    }
    core->SelectImageSet(current);
}

void VantorMainWindow::RegenerateInOrder(const std::vector<ImageType>& maps,
                                         const std::function<void(ImageType, bool)>& report)
{
    for (ImageType map : maps)
    {
        // The stale map goes first: the processor would keep its size otherwise.
        core->LoadDefaultImageOfType(map);
        report(map, GenerateOnCurrent(map));
    }
}

// ------------------------------------------------------------------ live maps

std::vector<QAbstractSlider*> VantorMainWindow::LiveSliders() const
{
    return {ui->rotateNormalsAmountDial, ui->rotateNormalsDial, ui->lowFrequencyEmphasisSlider,
            ui->aoFlatnessSlider};
}

void VantorMainWindow::CreateLiveMaps()
{
    LiveMaps::Hooks hooks;
    hooks.regenerate = [this](ImageType stage) { RegenerateLive(stage); };
    hooks.held = [this]
    {
        const std::vector<QAbstractSlider*> sliders = LiveSliders();
        return std::any_of(sliders.begin(), sliders.end(),
                           [](const QAbstractSlider* s) { return s->isSliderDown(); });
    };
    hooks.status = [this](const QString& text) { statusBar()->showMessage(text); };
    // Made now, so the tabs do not shrink under the user when the first message comes.
    statusBar();
    liveMaps = new LiveMaps(hooks, this);
    liveMaps->SetEnabled(ui->liveMapsCheck->isChecked());
    for (QAbstractSlider* slider : LiveSliders())
        connect(slider, &QAbstractSlider::sliderReleased, liveMaps, &LiveMaps::Released);
}

void VantorMainWindow::on_liveMapsCheck_toggled(bool checked)
{
    liveMaps->SetEnabled(checked);
}

void VantorMainWindow::ParameterChanged(ImageType stage)
{
    if (liveMaps)
        liveMaps->Changed(stage);
}

std::vector<ImageType> VantorMainWindow::LiveChain(ImageType stage) const
{
    const int set = core->GetCurrentIndex();
    std::vector<ImageType> chain;
    if (!sessionMaps.IsGenerated(set, stage))
        return chain;
    chain.push_back(stage);
    for (ImageType map : sessionMaps.GeneratedFrom(set, stage))
        chain.push_back(map);
    // Painted depth is the artist's work: a live change never replaces it, nor the AO
    // made from it.
    ImageProcessor* processor = core->GetCurrentProcessor();
    if (processor && processor->depthEdited)
        chain.erase(std::find(chain.begin(), chain.end(), ImageType::Depth), chain.end());
    return chain;
}

void VantorMainWindow::RegenerateLive(ImageType stage)
{
    const std::vector<ImageType> chain = LiveChain(stage);
    RegenerateInOrder(chain,
                      [this](ImageType map, bool produced)
                      {
                          if (!produced)
                              LogLine("Live maps couldn't regenerate the " + MapName(map) + ".");
                      });
}

// ------------------------------------------------------------------ lighting

namespace
{
void ShowSwatch(QPushButton* button, const QColor& colour)
{
    button->setStyleSheet(QString("background-color: %1").arg(colour.name()));
}

float Multiplier(const QDoubleSpinBox* picker)
{
    return static_cast<float>(picker->value());
}
} // namespace

void VantorMainWindow::InitialiseLightingSettings(bool factoryDefaults)
{
    lightSettings = LightSettings();
    if (!factoryDefaults)
        lightSettings.ReadFromFile(lightSettingsPath.toStdString());
    LightSettings& s = lightSettings;

    // A picker that changes runs its own slot, which stores the value it shows.
    ui->directionalLightIntensityPicker->setValue(s.directLightIntensity);
    ui->upperAmbientIntensityPicker->setValue(s.upperAmbientIntensity);
    ui->lowerAmbientIntensityPicker->setValue(s.lowerAmbientIntensity);

    ShowSwatch(ui->backgroundColourButton, QtVN::VNToQt(s.backgroundColour));
    ShowSwatch(ui->directionalLightColourButton, QtVN::VNToQt(s.directLightColour));
    ShowSwatch(ui->upperAmbientColourButton, QtVN::VNToQt(s.upperAmbientColour));
    ShowSwatch(ui->lowerAmbientColourButton, QtVN::VNToQt(s.lowerAmbientColour));

    {
        const QSignalBlocker blocker(ui->lockAmbientLightingCheck);
        ui->lockAmbientLightingCheck->setChecked(s.ambientLock);
    }
    core->SetAmbientColourLock(s.ambientLock);
    SetLowerAmbientEnabled(!s.ambientLock);

    core->SetBackgroundColour(s.backgroundColour);
    core->SetDirectLightColour(s.directLightColour * s.directLightIntensity);
    core->SetUpperAmbientColour(s.upperAmbientColour * s.upperAmbientIntensity);
    core->SetLowerAmbientColour(s.lowerAmbientColour * s.lowerAmbientIntensity);

    LightingPreview* preview = core->GetLightingPreviewPointer();
    preview->showLight = s.showLight;
    preview->directionalLight = s.directional;
    {
        const QSignalBlocker showBlocker(ui->showLightCheck);
        const QSignalBlocker directionalBlocker(ui->useDirectionalLightCheck);
        ui->showLightCheck->setChecked(s.showLight);
        ui->useDirectionalLightCheck->setChecked(s.directional);
    }

    // A slider that moves here runs its own slot, which replaces the value by the
    // slider's own: 0.55 becomes 0.5 unless the slider already stood at 5.
    core->SetLightWrapValue(s.wrap);
    ui->wrapAroundLightingSlider->setValue(static_cast<int>(s.wrap * 10));
    core->SetAttenuationStrength(s.attenuation);
    ui->attenutationStrengthSlider->setValue(static_cast<int>(s.attenuation / 0.01f));
}

void VantorMainWindow::SetLowerAmbientEnabled(bool enabled)
{
    ui->lowerAmbientLightLabel->setEnabled(enabled);
    ui->lowerAmbientColourButton->setEnabled(enabled);
    ui->lowerAmbientIntensityPicker->setEnabled(enabled);
}

void VantorMainWindow::ChooseColour(QPushButton* button, Colour& stored,
                                    const QDoubleSpinBox* intensity,
                                    void (VantorCore::*send)(const Colour&))
{
    const QColor chosen = prompts.chooseColour(QtVN::VNToQt(stored), this);
    if (!chosen.isValid())
        return;
    ShowSwatch(button, chosen);
    stored = QtVN::QtToVN(chosen);
    (core->*send)(intensity ? stored * Multiplier(intensity) : stored);
}

void VantorMainWindow::on_backgroundColourButton_clicked()
{
    ChooseColour(ui->backgroundColourButton, lightSettings.backgroundColour, nullptr,
                 &VantorCore::SetBackgroundColour);
}

void VantorMainWindow::on_directionalLightColourButton_clicked()
{
    ChooseColour(ui->directionalLightColourButton, lightSettings.directLightColour,
                 ui->directionalLightIntensityPicker, &VantorCore::SetDirectLightColour);
}

void VantorMainWindow::on_upperAmbientColourButton_clicked()
{
    ChooseColour(ui->upperAmbientColourButton, lightSettings.upperAmbientColour,
                 ui->upperAmbientIntensityPicker, &VantorCore::SetUpperAmbientColour);
}

void VantorMainWindow::on_lowerAmbientColourButton_clicked()
{
    ChooseColour(ui->lowerAmbientColourButton, lightSettings.lowerAmbientColour,
                 ui->lowerAmbientIntensityPicker, &VantorCore::SetLowerAmbientColour);
}

void VantorMainWindow::on_lockAmbientLightingCheck_toggled(bool checked)
{
    lightSettings.ambientLock = checked;
    core->SetAmbientColourLock(checked);
    SetLowerAmbientEnabled(!checked);
}

void VantorMainWindow::on_directionalLightIntensityPicker_valueChanged(double value)
{
    lightSettings.directLightIntensity = static_cast<float>(value);
    core->SetDirectLightColour(lightSettings.directLightColour * static_cast<float>(value));
}

void VantorMainWindow::on_upperAmbientIntensityPicker_valueChanged(double value)
{
    lightSettings.upperAmbientIntensity = static_cast<float>(value);
    core->SetUpperAmbientColour(lightSettings.upperAmbientColour * static_cast<float>(value));
}

void VantorMainWindow::on_lowerAmbientIntensityPicker_valueChanged(double value)
{
    lightSettings.lowerAmbientIntensity = static_cast<float>(value);
    core->SetLowerAmbientColour(lightSettings.lowerAmbientColour * static_cast<float>(value));
}

void VantorMainWindow::on_animationStyleChooser_activated(int index)
{
    struct Style
    {
        AnimationType type;
        const char* position;
        const char* upper;
        const char* lower;
    };
    // In horizontal orbit the same slider sets the light's height.
    static const Style styles[] = {{NoAnimation, "Light Z position", "Background", "Foreground"},
                                   {VerticalOrbit, "Light Z position", "Background", "Foreground"},
                                   {HorizontalOrbit, "Light Y position", "Top", "Bottom"}};
    if (index < 0 || index >= static_cast<int>(std::size(styles)))
        return;
    const Style& style = styles[index];
    core->SetLightAnimation(style.type);
    ui->lightPosLabel->setText(style.position);
    ui->lightPosUpperLabel->setText(style.upper);
    ui->lightPosLowerLabel->setText(style.lower);
}

void VantorMainWindow::on_wrapAroundLightingSlider_valueChanged(int value)
{
    lightSettings.wrap = static_cast<float>(value) * 0.1f;
    core->SetLightWrapValue(lightSettings.wrap);
}

void VantorMainWindow::on_attenutationStrengthSlider_valueChanged(int value)
{
    lightSettings.attenuation = static_cast<float>(value) * 0.01f;
    core->SetAttenuationStrength(lightSettings.attenuation);
}

void VantorMainWindow::on_lightZPosSlider_valueChanged(int value)
{
    // The top of the slider is the background, behind the sprite.
    core->SetLightZPosition(-(static_cast<float>(value) / 50.0f - 1));
}

void VantorMainWindow::on_showLightCheck_toggled(bool checked)
{
    lightSettings.showLight = checked;
    core->SetLightIconVisibility(checked);
}

void VantorMainWindow::on_useDirectionalLightCheck_toggled(bool checked)
{
    lightSettings.directional = checked;
    core->GetLightingPreviewPointer()->directionalLight = checked;
}

void VantorMainWindow::on_resetToDefaultLightingButton_clicked()
{
    InitialiseLightingSettings(false);
}

void VantorMainWindow::on_saveAsDefaultLightingButton_clicked()
{
    // The resource folder may be read-only where the program is installed.
    if (!lightSettings.WriteToFile(lightSettingsPath.toStdString()))
        LogLine("Couldn't save the lighting settings to " + lightSettingsPath + ".");
}

void VantorMainWindow::on_returnFactoryDefaultsButton_clicked()
{
    InitialiseLightingSettings(true);
}

// ------------------------------------------------------------------ shader and geometry

void VantorMainWindow::on_ambientOcclusinoIntensitySlider_valueChanged(int value)
{
    core->SetAOIntensity(static_cast<float>(value) * 0.1f);
}

void VantorMainWindow::on_depthMultiplySlider_valueChanged(int value)
{
    core->SetDepthMultiplier(static_cast<float>(value));
}

void VantorMainWindow::on_specMultiplierSlider_valueChanged(int value)
{
    core->GetLightingPreviewPointer()->specularMultiplier = static_cast<float>(value) * 0.2f;
}

void VantorMainWindow::on_shadowsCheck_toggled(bool checked)
{
    core->SetShadowing(checked);
}

void VantorMainWindow::on_glossFromSpecAlphaCheck_toggled(bool checked)
{
    core->SetGlossFromSpecAlpha(checked);
}

void VantorMainWindow::on_celShadingCheck_toggled(bool checked)
{
    core->SetCelShading(checked);
}

void VantorMainWindow::on_celShadingLevelsPicker_valueChanged(int value)
{
    core->SetCelShadingLevel(value);
}

void VantorMainWindow::on_textureFilteringCheckBox_toggled(bool checked)
{
    core->GetLightingPreviewPointer()->textureFiltering = checked;
}

void VantorMainWindow::on_shaderChooser_activated(int index)
{
    core->SelectShader(static_cast<ShaderEnum>(index));
}

void VantorMainWindow::on_enablePaletteShaderButton_clicked()
{
    core->SelectShader(CelPalette);
}

void VantorMainWindow::on_enableAnisotropicShaderBUtton_clicked()
{
    core->SelectShader(PhongWard);
}

void VantorMainWindow::on_reloadShadersButton_clicked()
{
    // Compiling needs the preview's context; before its first frame the preview builds
    // them at that frame instead.
    ui->lightingPreviewWindow->makeCurrent();
    core->ReloadShaders();
    ui->lightingPreviewWindow->doneCurrent();
}

void VantorMainWindow::on_rotationSlider_valueChanged(int value)
{
    core->SetPreviewRotation(static_cast<float>(value) * 10);
}

void VantorMainWindow::on_recentreRotationButton_clicked()
{
    core->RecentrePreviewRotation();
    ui->rotationSlider->setValue(0);
}

void VantorMainWindow::on_billboardRadioButton_clicked()
{
    core->SetTilePreview(false);
    core->SetDrawingAsMesh(false);
}

void VantorMainWindow::on_meshRadioButton_clicked()
{
    core->SetTilePreview(false);
    core->SetDrawingAsMesh(true);
}

void VantorMainWindow::on_tiledRadioButton_clicked()
{
    core->SetTilePreview(true);
    core->SetDrawingAsMesh(false);
}

void VantorMainWindow::on_resetCameraButton_clicked()
{
    core->ResetCamera();
}
