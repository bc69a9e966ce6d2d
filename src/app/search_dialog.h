#pragma once
// The window's way of running the printer search: a worker thread does the search while a
// modal progress dialog keeps the window painting and lets the user cancel.

#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "serial/port_list.h"
#include "session/search.h"
#include "window/auto_settings.h"

class QWidget;

class QtSearchRunner final : public lomvara::SearchRunner {
public:
    using PortLister = std::function<lomvara::Result<std::vector<lomvara::PortInfo>>()>;

    QtSearchRunner(QWidget* parent, PortLister listPorts, lomvara::SearchOptions options = {});

    lomvara::Result<std::vector<std::string>> listPorts() override;
    // Returns after the dialog closed: when the search ended, or soon after Cancel.
    lomvara::SearchResult search(std::vector<std::string> ports,
                                 lomvara::PortOpener& opener) override;

private:
    QWidget* parent_;
    PortLister listPorts_;
    lomvara::SearchOptions options_;
};
