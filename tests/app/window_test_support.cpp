/*
 * Prints Qt values for failure messages. The list, key sequence and URL overloads end in the
 * QString one, so their text comes out as quoted UTF-8.
 */
#include "window_test_support.h"

void PrintTo(const QString& value, std::ostream* out) { *out << '"' << value.toStdString() << '"'; }

void PrintTo(const QStringList& value, std::ostream* out) {
    *out << '{';
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Two items print as {"a", "b"}, an empty list as {}.
        if (i > 0) *out << ", ";
        PrintTo(value[i], out);
    }
    *out << '}';
}

void PrintTo(const QSize& value, std::ostream* out) { *out << value.width() << 'x' << value.height(); }

void PrintTo(const QPoint& value, std::ostream* out) { *out << '(' << value.x() << ", " << value.y() << ')'; }

void PrintTo(const QKeySequence& value, std::ostream* out) {
    PrintTo(value.toString(QKeySequence::PortableText), out);
}

void PrintTo(const QUrl& value, std::ostream* out) { PrintTo(value.toString(), out); }
