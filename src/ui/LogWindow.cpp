/*
 * Appends log lines to a text box and scrolls to the newest one.
 */
#include "LogWindow.h"

#include "ui_LogWindow.h"

#include <QScrollBar>
#include <QTextCursor>

LogWindow::LogWindow(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::LogWindow>())
{
    ui->setupUi(this);
}

LogWindow::~LogWindow() = default;

void LogWindow::AppendText(const std::string& text)
{
    // A separate cursor does the inserting, so text the user has selected is not replaced by the
    // new line.
    QTextCursor cursor(ui->textOuput->document());
    cursor.movePosition(QTextCursor::End);
    if (!ui->textOuput->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(QString::fromStdString(text));
    QScrollBar* bar = ui->textOuput->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void LogWindow::on_clearButton_clicked()
{
    ui->textOuput->clear();
}
