#include "HelpWindow.h"

#include "HelpTopics.h"
#include "RegularFile.h"
#include "ui_HelpWindow.h"

#include <QUrl>

HelpWindow::HelpWindow(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::HelpWindow>())
{
    ui->setupUi(this);
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::SetHelpTarget(const std::string& file, const std::string& newAnchor)
{
    anchor = newAnchor;
    // The browser reads the page itself, and would wait for ever on a FIFO.
    RegularFile page;
    std::string error;
    if (!page.Open(file, error))
    {
        ui->helpDisplay->setPlainText(QString::fromStdString("The manual " + file +
                                                             " cannot be read: " + error + "."));
        return;
    }
    page.Close();
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
    // The browser only scrolls when the same page is set again; reload it explicitly.
    if (ui->helpDisplay->source().adjusted(QUrl::RemoveFragment) == url)
        ui->helpDisplay->reload();
    else
        ui->helpDisplay->setSource(url);
    ui->helpDisplay->scrollToAnchor(QString::fromStdString(anchor));
}

void HelpWindow::ShowManualAt(const std::string& resourcePath, const std::string& newAnchor)
{
    show();
    SetHelpTarget(ManualPath(resourcePath), newAnchor);
}
