#pragma once
// What the handlers need of the main window. TForm1 implements it over Qt widgets, tests
// with a plain struct. The widgets stay the one source of truth for the texts.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/message.h"
#include "window/printer_session.h"

namespace lomvara {

// Every field the handlers read or write, named as the window's widgets are.
enum class Control {
    ComboBoxPorts,
    ComboBoxBaudRate,
    ComboBoxBitData,
    ComboBoxParity,
    ComboBoxSetBaudRate,
    ComboBoxSetBitData,
    ComboBoxSetParity,
    ComboBoxControlFlow,
    ComboBoxWidthPaper,
    ComboBoxTypePaper,
    EditLengthPaperBeforeCut,
    EditRetraction,
    ComboBoxTimePresenting,
    EditHeightPrintedLine,
    EditLengthPaperBeforeStop,
    EditIDPrinter,
    EditCmd,
};

// The six buttons whose Enabled flags are the window's state.
enum class StateButton {
    ButtonAutoSettings,
    ButtonConnectPrinter,
    ButtonDisconnectPrinter,
    ButtonSetSettingsPrinter,
    ButtonSetCmd,
    ButtonCut,
};

std::string_view ControlName(Control control);
std::string_view StateButtonName(StateButton button);

class Form {
public:
    virtual ~Form() = default;

    virtual std::string text(Control control) const = 0;
    virtual void setText(Control control, const std::string& text) = 0;
    virtual void setEnabled(StateButton button, bool enabled) = 0;
    virtual bool isEnabled(StateButton button) const = 0;

    // A modal box with the text and one OK button; returns when it is dismissed. The window
    // also keeps its first line as the result of the action.
    virtual void showMessage(const Message& message) = 0;
    // A modal question with the text, a button that goes ahead and a Cancel button; true
    // only when the user pressed the first.
    virtual bool confirm(const Message& question, const Message& goAhead) = 0;
    // The short result of an action that needed no box ("Подключено"), shown with its time.
    virtual void showResult(const Message& message) = 0;

    // A printer setting's field that holds the load's default, the file having no value for it:
    // marked so in the window, and kept marked until the user edits the field. The marks are
    // made and taken away by the handlers that fill or clear the fields.
    virtual void markDefault(Control field, bool marked) = 0;
    virtual bool isMarkedDefault(Control field) const = 0;

    // Modal file dialogs; nothing when the user cancels.
    virtual std::optional<std::string> askOpenFileName() = 0;
    virtual std::optional<std::string> askSaveFileName() = 0;

    // Shows, beside the last result, what the status bar offers now (ConnectAtCaption,
    // LastPrinterCaption); one press on an offer runs ConnectAt with its address. Told again
    // at every change, as at the start of each action, which ends the last result's offer.
    virtual void showOffers(const StatusOffers& offers) = 0;

    // Runs the work away from the window's own thread, which keeps painting but takes no
    // input meanwhile; returns when the work is done.
    virtual void runAside(const std::function<void()>& work) = 0;

    // A busy cursor while a handler blocks for a noticeable time.
    virtual void setBusy(bool busy) = 0;
};

// The cursor must not stay busy when a step throws past the handler.
// What `work` gives, run as Form::runAside runs it.
template <class Work>
auto RunAside(Form& form, Work work) -> decltype(work()) {
    std::optional<decltype(work())> result;
    form.runAside([&] { result.emplace(work()); });
    return *std::move(result);
}

class BusyScope {
public:
    explicit BusyScope(Form& form) : form_(form) { form_.setBusy(true); }
    ~BusyScope() { form_.setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Form& form_;
};

}  // namespace lomvara
