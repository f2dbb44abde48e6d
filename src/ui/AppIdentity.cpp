#include "AppIdentity.h"

#include <QGuiApplication>

namespace AppIdentity
{
void Apply()
{
    QCoreApplication::setOrganizationName(Name);
    // Also the class of the windows' WM_CLASS under X.
    QCoreApplication::setApplicationName(Name);
    QGuiApplication::setDesktopFileName(DesktopFileName);
}
} // namespace AppIdentity
