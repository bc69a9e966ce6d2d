#include "result_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include "plain_text.h"

ResultLabel::ResultLabel(QWidget* parent) : QLabel(parent) {
    MakePlain(this);
    // The width hint is ignored, so a long result cannot widen the window; the height stays at
    // what sizeHint() gives.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ResultLabel::setResult(const QString& text) {
    setText(text);
    setToolTip(PlainToolTip(text));
    updateCursor();
}

QStringList ResultLabel::wrappedLines() const {
    QString shown = text();
    // QTextLayout does not start a new line at a newline character, but does at a line separator.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal width = contentsRect().width();
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << shown.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

namespace {

// The wrapped lines from the last one the label paints on, as the one line that must hold them.
QString FromLastShownLine(const QStringList& lines) {
    return lines.mid(ResultLabel::kMaxLines - 1).join(QLatin1Char(' '));
}

// That line as the label paints it: cut with an ellipsis where it does not fit the width.
QString LastLineAsShown(const QStringList& lines, const QFontMetrics& metrics, int width) {
    return metrics.elidedText(FromLastShownLine(lines), Qt::ElideRight, width);
}

}  // namespace

QStringList ResultLabel::shownLines() const {
    QStringList lines = wrappedLines();
    if (lines.size() <= kMaxLines) return lines;
    const QString last = LastLineAsShown(lines, fontMetrics(), contentsRect().width());
    lines.erase(lines.begin() + kMaxLines - 1, lines.end());
    lines << last;
    return lines;
}

// More lines than the label has is not yet a cut text: lines a text breaks by hand can be short
// enough to share the last one.
bool ResultLabel::isElided() const {
    const QStringList lines = wrappedLines();
    return lines.size() > kMaxLines &&
           LastLineAsShown(lines, fontMetrics(), contentsRect().width()) != FromLastShownLine(lines);
}

QSize ResultLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    return {fontMetrics().averageCharWidth() * 20 + margins.left() + margins.right(),
            fontMetrics().lineSpacing() * kMaxLines + margins.top() + margins.bottom()};
}

QSize ResultLabel::minimumSizeHint() const { return sizeHint(); }

void ResultLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QStringList lines = shownLines();
    const QRect area = contentsRect();
    const int lineHeight = fontMetrics().lineSpacing();
    int top = area.top() + (area.height() - lineHeight * static_cast<int>(lines.size())) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRect(area.left(), top, area.width(), lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += lineHeight;
    }
}

void ResultLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && isElided()) ShowPlainMessage(window(), text());
}

void ResultLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // A new width can change whether the text is elided.
    updateCursor();
}

void ResultLabel::updateCursor() {
    if (isElided())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}
