#pragma once

#include <QIcon>

namespace lumetra::app {

// The theme's icon where the desktop has one, else our own small drawing, so that no button is
// ever blank.
QIcon themedIcon(const char* themeName, const char* bundledName);

} // namespace lumetra::app
