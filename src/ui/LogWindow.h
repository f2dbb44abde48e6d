#pragma once

#include "LogSink.h"

#include <QMainWindow>

#include <memory>
#include <string>

namespace Ui
{
class LogWindow;
}

// Every line the core, the processors and the preview log, kept until "Clear Log".
class LogWindow : public QMainWindow, public LogSink
{
    Q_OBJECT

public:
    explicit LogWindow(QWidget* parent = nullptr);
    ~LogWindow() override;

    // One paragraph per call, shown as typed: a line holding "<" is not markup.
    void AppendText(const std::string& text) override;

private slots:
    void on_clearButton_clicked();

private:
    std::unique_ptr<Ui::LogWindow> ui;
};
