/*
 * Builds box layouts without margins in which append() alone decides how a view is stretched and
 * aligned. It reads the layout's direction and the dynamic properties "fills", set by column(),
 * and "separator", set by separator(). Views added later therefore follow the same rules as those
 * given at the start.
 */
#include "settings/RowsAndColumns.hpp"

#include <QBoxLayout>

namespace kvip {

FlexibleSpace::FlexibleSpace() {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

namespace {

QWidget* stack(QBoxLayout* layout, const QList<QWidget*>& views, int spacing) {
    auto* view = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    view->setLayout(layout);
    for (QWidget* arranged : views) {
        append(view, arranged);
    }
    return view;
}

} // namespace

QWidget* column(const QList<QWidget*>& views, int spacing, ColumnAlignment alignment) {
    auto* layout = new QVBoxLayout;
    // The stack is made empty and filled below, because append() reads "fills", which must be set
    // first.
    QWidget* view = stack(layout, {}, spacing);
    view->setProperty("fills", alignment == ColumnAlignment::fill);
    for (QWidget* arranged : views) {
        append(view, arranged);
    }
    return view;
}

QWidget* row(const QList<QWidget*>& views, int spacing) {
    return stack(new QHBoxLayout, views, spacing);
}

void append(QWidget* stack, QWidget* view) {
    auto* layout = qobject_cast<QBoxLayout*>(stack->layout());
    if (qobject_cast<FlexibleSpace*>(view)) {
        layout->addWidget(view, 1);
    } else if (layout->direction() == QBoxLayout::TopToBottom) {
        // Separators span the column; everything else keeps its own width.
        const bool fills =
            stack->property("fills").toBool() || view->property("separator").toBool();
        // An empty alignment lets the view fill the column's width; AlignLeft holds it to its own
        // size hint.
        layout->addWidget(view, 0, fills ? Qt::Alignment() : Qt::AlignLeft);
    } else {
        layout->addWidget(view, 0, Qt::AlignVCenter);
    }
}

void fillRoom(QWidget* stack, QWidget* view) {
    // The view must already be in this stack's layout, otherwise the stretch factor is not set.
    qobject_cast<QBoxLayout*>(stack->layout())->setStretchFactor(view, 1);
}

QFrame* separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setProperty("separator", true);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace kvip
