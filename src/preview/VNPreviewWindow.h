#pragma once

#include <QOpenGLWidget>

// The OpenGL widget that shows the lit sprite. It holds no rendering logic of its own.
class VNPreviewWindow : public QOpenGLWidget
{
public:
    explicit VNPreviewWindow(QWidget* parent = nullptr);

protected:
    void initializeGL() override;
    void paintGL() override;
};
