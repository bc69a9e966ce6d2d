#pragma once
// «Принтер → Печать пробного чека…»: the receipt as it will print, at the columns of the paper
// width field (both widths while that field is empty), and the character table to print it with.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>

#include "protocol/test_receipt.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class WindowMemory;

namespace lomvara {
struct WindowContext;
}

class TestReceiptDialog final : public QDialog {
    Q_OBJECT

public:
    // The receipt at a code page, built afresh at each choice of table.
    using Builder = std::function<std::optional<lomvara::TestReceipt>(std::uint8_t codePage)>;

    TestReceiptDialog(QWidget* parent, Builder build, std::uint8_t codePage);

    std::uint8_t codePage() const;
    // The receipt shown now: what «Печать» sends.
    const lomvara::TestReceipt& receipt() const { return *receipt_; }

private:
    void showReceipt();

    Builder build_;
    QComboBox* codePages_ = nullptr;
    QLabel* explanation_ = nullptr;
    QHBoxLayout* previews_ = nullptr;
    std::optional<lomvara::TestReceipt> receipt_;
};

// The menu item's whole errand: the dialog, then the receipt sent at the table chosen, which
// the window remembers for the next time.
void AskAndPrintTestReceipt(QWidget* window, lomvara::WindowContext& context, WindowMemory& memory);
