/*
 * Adds window-wide keys through event filters and makes a menu bar answer to Alt through a style
 * of its own. Each KeyAction pairs a test on the key press with an action, and lives as long as
 * the window it watches.
 */
#include "window_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QWidget>

#include <functional>
#include <utility>

namespace {

class AltReachesMenuBar final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Sees the window's key presses that no field took: the window itself gets the event then.
class KeyAction final : public QObject {
public:
    // The window is the parent and deletes the filter, so callers create it with new and keep no
    // pointer.
    KeyAction(QWidget* window, std::function<bool(const QKeyEvent&)> matches, std::function<void()> act)
        : QObject(window), window_(window), matches_(std::move(matches)), act_(std::move(act)) {
        window->installEventFilter(this);
    }

protected:
    // Returning true stops the event here; a press that does not match goes on to the window's own
    // handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::KeyPress) return false;
        if (!matches_(*static_cast<QKeyEvent*>(event))) return false;
        act_();
        return true;
    }

private:
    QWidget* window_;
    std::function<bool(const QKeyEvent&)> matches_;
    std::function<void()> act_;
};

// Shift+F10 does not match, while the keypad flag alone is disregarded.
bool isPlain(const QKeyEvent& key, Qt::Key code) {
    return key.key() == code && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

void CloseOnEscapeAndCtrlW(QWidget* window) {
    new KeyAction(
        window,
        [](const QKeyEvent& key) {
            return isPlain(key, Qt::Key_Escape) || (key.key() == Qt::Key_W && key.modifiers() == Qt::ControlModifier);
        },
        [window] { window->close(); });
}

void ReachMenuBarByKeyboard(QWidget* window, QMenuBar* bar) {
    auto* style = new AltReachesMenuBar;
    // setStyle takes no ownership, so the bar is made the style's parent.
    style->setParent(bar);
    bar->setStyle(style);
    new KeyAction(
        window, [](const QKeyEvent& key) { return isPlain(key, Qt::Key_F10); },
        [bar] {
            // constFirst needs a list that is not empty.
            if (!bar->actions().isEmpty()) bar->setActiveAction(bar->actions().constFirst());
        });
}
