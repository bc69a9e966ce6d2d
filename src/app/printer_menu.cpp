/*
 * Mirrors one widget's enabled state onto a list of menu actions, through an event filter
 * installed on that widget.
 */
#include "printer_menu.h"

#include <QAction>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

class EnabledFollower final : public QObject {
public:
    EnabledFollower(const QList<QAction*>& actions, QWidget* leader)
        : QObject(leader), actions_(actions), leader_(leader) {
        // The filter reports only later changes, so the present state is copied first.
        follow();
        leader->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == leader_ && event->type() == QEvent::EnabledChange) follow();
        return false;
    }

private:
    void follow() {
        for (QAction* action : actions_) action->setEnabled(leader_->isEnabled());
    }

    QList<QAction*> actions_;
    QWidget* leader_;
};

}  // namespace

// The button owns the follower and deletes it; the actions must outlive it.
void EnableWhileEnabled(const QList<QAction*>& actions, QWidget* sendButton) {
    new EnabledFollower(actions, sendButton);
}
