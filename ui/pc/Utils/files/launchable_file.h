#pragma once

#include <QString>

namespace Utils {

// Whether the desktop's handler for the file would run it rather than show it: a program, a
// script or a desktop launcher, told by its name or by its contents. A file from someone else
// that is one is never handed to the desktop to open.
bool isLaunchable(const QString& path);

} // namespace Utils
