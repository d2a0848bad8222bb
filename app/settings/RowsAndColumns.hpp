#pragma once

// The settings tabs are built from plain stacks: a column keeps every view at its own width on
// the left (or, filling, at the column's width), a row centres every view vertically. A
// FlexibleSpace in a row takes the free room.

#include <QFrame>
#include <QList>
#include <QWidget>

namespace kvip {

class FlexibleSpace : public QWidget {
    Q_OBJECT
public:
    FlexibleSpace();
};

enum class ColumnAlignment { leading, fill };

QWidget* column(const QList<QWidget*>& views, int spacing,
                ColumnAlignment alignment = ColumnAlignment::leading);
QWidget* row(const QList<QWidget*>& views, int spacing);
// Adds `view` at the end of a stack made by column() or row().
void append(QWidget* stack, QWidget* view);
// Gives `view` of a row the row's free room. A wrapping label only wraps once the room runs
// out; left at its size hint it would wrap early.
void fillRoom(QWidget* stack, QWidget* view);
// A thin horizontal line across the stack.
QFrame* separator();

} // namespace kvip
