/*
 * Plays the form in memory, so that a test can script the user's answers and read back what was
 * shown. Texts, enabling, messages and busy changes go into one log in call order, which lets a
 * test check their sequence; offers, marks and questions are kept apart from it. Answers to
 * questions and file dialogs are set by the test beforehand.
 */
#include "support/fake_form.h"

#include "window/connection.h"

namespace lomvara::test {

// Writes the map directly and not through setEnabled, so the log starts empty. isEnabled throws
// for a button that has no entry.
FakeForm::FakeForm() {
    enabled_[StateButton::ButtonAutoSettings] = true;
    enabled_[StateButton::ButtonConnectPrinter] = true;
    enabled_[StateButton::ButtonDisconnectPrinter] = false;
    enabled_[StateButton::ButtonSetSettingsPrinter] = false;
    enabled_[StateButton::ButtonSetCmd] = false;
    enabled_[StateButton::ButtonCut] = false;
}

std::string FakeForm::text(Control control) const {
    auto found = texts_.find(control);
    return found == texts_.end() ? std::string() : found->second;
}

void FakeForm::setText(Control control, const std::string& text) {
    texts_[control] = text;
    log.push_back("text " + std::string(ControlName(control)) + "=" + text);
}

void FakeForm::setEnabled(StateButton button, bool enabled) {
    enabled_[button] = enabled;
    log.push_back("enable " + std::string(StateButtonName(button)) + "=" + (enabled ? "1" : "0"));
}

bool FakeForm::isEnabled(StateButton button) const { return enabled_.at(button); }

// shownOffers holds just the latest state, while offers gains a caption at each call with
// connectAt, repeats included.
void FakeForm::showOffers(const StatusOffers& shown) {
    shownOffers = shown;
    if (shown.connectAt) offers.push_back(Render(ConnectAtCaption(*shown.connectAt)));
}

void FakeForm::markDefault(Control field, bool isMarked) {
    if (isMarked)
        marked.insert(field);
    else
        marked.erase(field);
}

void FakeForm::showMessage(const Message& message) {
    const std::string text = Render(message);
    messages.push_back(text);
    log.push_back("message " + text);
}

bool FakeForm::confirm(const Message& question, const Message& goAhead) {
    questions.push_back(Render(question) + " [" + Render(goAhead) + "]");
    return confirmAnswer;
}

// Answers are used up in the order queued. An empty queue gives the same result as a queued
// nullopt: no file name.
static std::optional<std::string> takeAnswer(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<std::string> FakeForm::askOpenFileName() { return takeAnswer(openAnswers); }
std::optional<std::string> FakeForm::askSaveFileName() { return takeAnswer(saveAnswers); }

void FakeForm::setBusy(bool isBusy) {
    busy = isBusy;
    log.push_back(std::string("busy=") + (isBusy ? "1" : "0"));
}

}  // namespace lomvara::test
