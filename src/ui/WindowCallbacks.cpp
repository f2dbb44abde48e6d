#include "WindowCallbacks.h"

#include "VantorCore.h"
#include "VantorMainWindow.h"
#include "ui_VantorMainWindow.h"

#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QSignalBlocker>

VantorCore* corePointer = nullptr;
Ui::VantorMainWindow* uiPointer = nullptr;
VantorMainWindow* windowPointer = nullptr;

void ShowMessageBox(const std::string& text, const std::string& title)
{
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    box.exec();
}

bool MessageBoxYesNo(const QString& text, const QString& title)
{
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void UpdateImagePreviewByType(ImageType type)
{
    if (!corePointer || !windowPointer)
        return;
    const Image* image = corePointer->GetCurrentBitmapByType(type);
    if (!image)
        return;
    const QPixmap pixmap = QPixmap::fromImage(image->GetColourPlane());
    const auto boxes = windowPointer->PreviewBoxes().find(type);
    if (boxes == windowPointer->PreviewBoxes().end())
        return;
    for (QLabel* label : boxes->second)
        label->setPixmap(pixmap);
}

void UpdateAllImagePreviews()
{
    for (int i = ToIndex(ImageType::Top); i <= ToIndex(ImageType::Index); ++i)
        UpdateImagePreviewByType(ImageTypeFromIndex(i));
}

void UpdateImageSetSelectors(const std::vector<std::string>& names)
{
    if (!uiPointer)
        return;
    // Refilling is the core's news, not a user's choice of set.
    const QSignalBlocker blocker(uiPointer->imageSetList);
    uiPointer->imageSetList->clear();
    for (const std::string& name : names)
        uiPointer->imageSetList->addItem(QString::fromStdString(name));
}

void UpdateSpineSelectors(const std::vector<std::string>& animations,
                          const std::vector<std::string>& skins)
{
    if (!uiPointer)
        return;
    const QSignalBlocker animationBlocker(uiPointer->spineAnimationSelector);
    const QSignalBlocker skinBlocker(uiPointer->spineSkinSelector);
    uiPointer->spineAnimationSelector->clear();
    uiPointer->spineSkinSelector->clear();
    for (const std::string& name : animations)
        uiPointer->spineAnimationSelector->addItem(QString::fromStdString(name));
    for (const std::string& name : skins)
        uiPointer->spineSkinSelector->addItem(QString::fromStdString(name));
}
