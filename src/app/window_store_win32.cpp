#include <QSettings>

#include "window_store.h"

// HKEY_CURRENT_USER\Software\Lomvara\Lomvara: no file, so nothing a link could redirect.
std::unique_ptr<WindowStore> UserWindowStore() {
    return SettingsWindowStore(std::make_unique<QSettings>(QStringLiteral("Lomvara"), QStringLiteral("Lomvara")));
}
