#include <QStandardPaths>

#include "window_store.h"

// Where QSettings keeps an organisation's INI file on Unix, with its path made here.
std::unique_ptr<WindowStore> UserWindowStore() {
    return FileWindowStore(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/Lomvara/Lomvara.conf"));
}
