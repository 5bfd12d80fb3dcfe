#include "LumetraDirect/widgets/Icons.h"

// The icons live in a static library, whose resources are registered by hand.
static void registerIcons() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(lumetra);
        return true;
    }();
    (void)registered;
}

namespace lumetra::app {

QIcon themedIcon(const char* themeName, const char* bundledName) {
    registerIcons();
    const QIcon bundled(QStringLiteral(":/icons/") + QString::fromLatin1(bundledName));
    return themeName ? QIcon::fromTheme(QString::fromLatin1(themeName), bundled) : bundled;
}

} // namespace lumetra::app
