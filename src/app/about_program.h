#pragma once
// The About box: logo, product name, version and the address for questions.

#include <QDialog>

class QKeyEvent;

class TForm2 final : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Button1Click();
};
