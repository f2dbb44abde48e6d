#pragma once

#include "RecordingLog.h"
#include "SetFolder.h"
#include "VantorCore.h"
#include "VantorMainWindow.h"
#include "WaitFor.h"
#include "ui_VantorMainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The real window with every question answered by script and every answer recorded.
class WindowFixture : public ::testing::Test
{
protected:
    struct Message
    {
        std::string text;
        std::string title;
    };

    void SetUp() override;
    void TearDown() override;

    // A fresh window; `files` as given on the command line.
    void Open(const QStringList& files = {});
    Image* Slot(ImageType type) const { return window->Core()->GetCurrentBitmapByType(type); }
    bool Loaded(ImageType type) const { return window->Core()->HasNonDefaultImageOfType(type); }
    QString Q(const std::string& name) const { return QString::fromStdString(folder.Path(name)); }
    bool AnyMessageContains(const std::string& part) const;
    // A size x size Hero set with diffuse opened, its normals and depth generated.
    void OpenHeroWithNormalsAndDepth(int size);

    SetFolder folder;
    RecordingLog log;
    std::unique_ptr<VantorMainWindow> window;
    Ui::VantorMainWindow* ui = nullptr;

    std::vector<Message> messages;
    std::vector<std::string> questions; // titles of the yes/no questions
    bool answerYes = true;
    QStringList filesToOpen;
    QStringList foldersOffered; // start folders of the open prompts, in order
    QString fileToOpen;
    QString fileToSave;
    QString proposedName;
    QString actionToChoose;
    int menusShown = 0;
    UnsavedChoice unsavedChoice = UnsavedChoice::Cancel;
    int unsavedQuestions = 0;
    QColor colourToChoose; // invalid: the colour dialog is cancelled
    QColor colourOffered;
};
