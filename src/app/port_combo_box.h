#pragma once
// The port field: asks for a fresh list each time it drops down, so an adapter plugged in
// after start appears without a restart.

#include <QComboBox>

class PortComboBox final : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override {
        emit aboutToShowPopup();
        QComboBox::showPopup();
    }

signals:
    void aboutToShowPopup();
};
