#include "VNPreviewWindow.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

VNPreviewWindow::VNPreviewWindow(QWidget* parent)
    : QOpenGLWidget(parent)
{
}

void VNPreviewWindow::initializeGL()
{
    context()->functions()->glClearColor(1, 0, 0, 1);
}

void VNPreviewWindow::paintGL()
{
    context()->functions()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
