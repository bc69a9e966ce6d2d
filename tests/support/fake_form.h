#pragma once
// The window as plain data, with a log of every change in the order the handlers made it.

#include <deque>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "window/form.h"

namespace lomvara::test {

class FakeForm final : public Form {
public:
    FakeForm();  // as the window opens: empty texts, disconnected state

    std::string text(Control control) const override;
    void setText(Control control, const std::string& text) override;
    void setEnabled(StateButton button, bool enabled) override;
    bool isEnabled(StateButton button) const override;
    void showMessage(const Message& message) override;
    bool confirm(const Message& question, const Message& goAhead) override;
    void showResult(const Message& message) override { results.push_back(Render(message)); }
    std::optional<std::string> askOpenFileName() override;
    std::optional<std::string> askSaveFileName() override;
    void setBusy(bool busy) override;
    void runAside(const std::function<void()>& work) override { work(); }
    void showOffers(const StatusOffers& shown) override;
    void markDefault(Control field, bool isMarked) override;
    bool isMarkedDefault(Control field) const override { return marked.contains(field); }
    std::set<Control> marked;  // the fields marked as holding the load's default
    std::vector<std::string> offers;  // every offer to connect shown, rendered
    StatusOffers shownOffers;         // what the status bar offers now

    // Every change, e.g. "text ComboBoxPorts=", "enable ButtonCut=0", "message ...".
    std::vector<std::string> log;
    std::vector<std::string> messages;
    std::vector<std::string> results;
    // Answers of the file dialogs, taken in order; an empty queue means cancel.
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    bool busy = false;
    // Every question asked, rendered, with the button that goes ahead; and the user's answer.
    std::vector<std::string> questions;
    bool confirmAnswer = true;

    // Sets texts without logging, to prepare a test.
    void fill(Control control, const std::string& text) { texts_[control] = text; }
    // As the user types into a field, which takes its mark away as the window does.
    void userEdits(Control control, const std::string& text) {
        setText(control, text);
        marked.erase(control);
    }
    void clearLog() { log.clear(); messages.clear(); results.clear(); }

private:
    std::map<Control, std::string> texts_;
    std::map<StateButton, bool> enabled_;
};

}  // namespace lomvara::test
