/*
 * Gives Qt's accessibility a view of a self-painted LabelWidget as static text that also answers
 * the text interface. The caption is fetched from the widget on each call, so it always matches
 * what the label shows. Character positions are measured with the widget's font from its left
 * edge, matching a single-line drawing.
 */
#include "backends/linux/qt/label_accessible.h"

#include <QFontMetrics>

#include "backends/linux/qt/peer_controls.h"

namespace qt {

LabelAccessible::LabelAccessible(LabelWidget* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

void* LabelAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The pointer is cast to the text-interface base so that, with two bases, Qt gets the correct
    // subobject address.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString LabelAccessible::Caption() const {
    return static_cast<const LabelWidget*>(widget())->Caption();
}

QString LabelAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) return Caption();
    return QAccessibleWidget::text(t);
}

QString LabelAccessible::text(int startOffset, int endOffset) const {
    // The second argument is a length. For "Hello", offsets 1 to 3 give "el".
    return Caption().mid(startOffset, endOffset - startOffset);
}

int LabelAccessible::characterCount() const {
    return static_cast<int>(Caption().size());
}

// The caption is drawn in one line from the label's top left corner (LabelWidget::paintEvent).
QRect LabelAccessible::characterRect(int offset) const {
    const QString caption = Caption();
    if (offset < 0 || offset >= caption.size()) return {};
    const QFontMetrics metrics(widget()->font());
    // The character's width is taken as the difference between two prefix advances, so kerning
    // with its neighbour is counted. For offset 2 in "Hello", left is the advance of "He" and
    // right is the advance of "Hel".
    const int left = metrics.horizontalAdvance(caption.left(offset));
    const int right = metrics.horizontalAdvance(caption.left(offset + 1));
    const QPoint origin = widget()->mapToGlobal(QPoint(left, 0));
    return {origin, QSize(right - left, metrics.height())};
}

int LabelAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = widget()->mapFromGlobal(point);
    const QString caption = Caption();
    const QFontMetrics metrics(widget()->font());
    // A point left of, above or below the single text line hits nothing. A point past the last
    // character falls through the loop to -1 as well.
    if (local.x() < 0 || local.y() < 0 || local.y() >= metrics.height()) return -1;
    for (int i = 0; i < caption.size(); ++i) {
        if (local.x() < metrics.horizontalAdvance(caption.left(i + 1))) return i;
    }
    return -1;
}

// The label has no text attributes, so an empty range at the offset is reported.
QString LabelAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    return {};
}

QAccessibleInterface* LabelAccessibleFactory(const QString& /*className*/, QObject* object) {
    // A nullptr answer lets Qt try other factories or fall back to its default accessible.
    if (auto* label = dynamic_cast<LabelWidget*>(object)) return new LabelAccessible(label);
    return nullptr;
}

}  // namespace qt
