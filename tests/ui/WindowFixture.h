#pragma once

#include "RecordingLog.h"
#include "SetFolder.h"
#include "VantorCore.h"
#include "VantorMainWindow.h"
#include "WaitFor.h"
#include "ui_VantorMainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QAction>
#include <QMenu>

#include <cstdint>
#include <functional>
#include <initializer_list>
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

    // A mouse drag as the slider sees it: pressed, moved through `to`, released.
    static void Drag(QAbstractSlider* slider, std::initializer_list<int> to);
    // A regenerated map may reuse the freed address of the old one; its revision is new.
    std::uint64_t Revision(ImageType type) const { return Slot(type)->GetRevision(); }
    // How many log lines begin with `line`.
    int Runs(const std::string& line) const;
    // Until the live maps have nothing left to run: whatever a change caused has happened.
    bool Settled() const;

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
    QString unsavedText;   // the last unsaved-maps question
    QColor colourToChoose; // invalid: the colour dialog is cancelled
    QColor colourOffered;
};
