#pragma once

#include "WaitFor.h"

#include <QOpenGLWidget>
#include <QWindow>

// Shows `window` and waits until the display server has mapped it and `view` has its
// GL context and has put a first frame on screen. Grabbing before that can fail.
inline bool ShowAndWaitForFirstFrame(QWidget* window, QOpenGLWidget* view)
{
    bool swapped = false;
    const QMetaObject::Connection noted =
        QObject::connect(view, &QOpenGLWidget::frameSwapped, [&swapped] { swapped = true; });
    window->show();
    const bool shown = WaitFor(
        [&]
        {
            const QWindow* handle = window->windowHandle();
            return handle && handle->isExposed() && view->isValid() && swapped;
        });
    QObject::disconnect(noted);
    return shown;
}
