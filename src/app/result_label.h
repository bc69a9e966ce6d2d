#pragma once
// The last action's result in the status bar of a window that cannot grow: the whole text on
// up to two lines, broken between words where it can be and anywhere else where it must (a
// long port path). A longer text ends its second line in "…"; the whole of it is in the
// tooltip, and a click shows it in a box.

#include <QLabel>
#include <QStringList>

class ResultLabel final : public QLabel {
    Q_OBJECT

public:
    static constexpr int kMaxLines = 2;

    explicit ResultLabel(QWidget* parent);

    void setResult(const QString& text);
    // The lines as they are painted at the label's width.
    QStringList shownLines() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Every line the whole text takes at the label's width, unelided.
    QStringList wrappedLines() const;
    void updateCursor();
};
