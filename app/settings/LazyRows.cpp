/*
 * Keeps a map of the rows that exist and matches it to the scroll position. setHeights() turns the
 * heights into running tops, place() positions a row and its line from them, and
 * buildNearVisible() searches them for the rows to keep, drop or make. Scrolling, resizing and new
 * heights all end in buildNearVisible(). Until follow() supplies a scroll area the visible height
 * counts as 0, so the constructor makes no rows.
 */
#include "settings/LazyRows.hpp"

#include "settings/RowsAndColumns.hpp"

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace kvip {

LazyRows::LazyRows(std::vector<int> heights, std::function<QWidget*(int)> make, Lines lines)
    : make_(std::move(make)), separatorHeight_(0), lined_(lines == Lines::between) {
    // A separator's height is known only from its size hint, so one is made to be measured and
    // deleted at once.
    if (lined_) {
        QFrame* probe = separator();
        separatorHeight_ = probe->sizeHint().height();
        delete probe;
    }
    setHeights(std::move(heights));
}

void LazyRows::follow(QScrollArea* area) {
    area_ = area;
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &LazyRows::buildNearVisible);
    buildNearVisible();
}

void LazyRows::setHeights(std::vector<int> heights) {
    heights_ = std::move(heights);
    // Heights 40, 40, 40 with a line of 1 give the tops 0, 41, 82 and a total of 122: no line is
    // counted after the last row. An empty list gives just the total 0.
    tops_.assign(heights_.size() + 1, 0);
    for (std::size_t i = 0; i < heights_.size(); ++i) {
        const int line = i + 1 < heights_.size() ? separatorHeight_ : 0;
        tops_[i + 1] = tops_[i] + heights_[i] + line;
    }
    // Rows past the end are gone; the others may have moved.
    built_.erase(built_.lower_bound(count()), built_.end());
    for (auto& [index, built] : built_) {
        place(index, built);
    }
    updateGeometry();
    buildNearVisible();
}

std::map<int, QWidget*> LazyRows::builtRows() const {
    std::map<int, QWidget*> rows;
    for (const auto& [index, built] : built_) {
        if (built.row) {
            rows.emplace(index, built.row);
        }
    }
    return rows;
}

QSize LazyRows::sizeHint() const {
    return {width(), totalHeight()};
}

void LazyRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (auto& [index, built] : built_) {
        place(index, built);
    }
    buildNearVisible();
}

void LazyRows::place(int index, Built& built) {
    const auto at = static_cast<std::size_t>(index);
    if (built.row) {
        built.row->setGeometry(0, tops_[at], width(), heights_[at]);
    }
    const bool lineBelow = lined_ && index + 1 < count();
    // A row that has become the last one loses its line; the QPointer turns null by itself, so a
    // later call can make a new one.
    if (!lineBelow && built.line) {
        delete built.line;
    } else if (lineBelow) {
        if (!built.line) {
            built.line = separator();
            built.line->setParent(this);
            built.line->show();
        }
        built.line->setGeometry(0, tops_[at] + heights_[at], width(), separatorHeight_);
    }
}

void LazyRows::buildNearVisible() {
    // Before the scroll area is shown its viewport has no size yet: it will be as high as the
    // area.
    const int visibleTop = area_ ? area_->verticalScrollBar()->value() : 0;
    const int visibleHeight = !area_               ? 0
                              : area_->isVisible() ? area_->viewport()->height()
                                                   : area_->height();
    // One screenful is added above and below. Scrolled to 500 with a height of 236, the range is
    // 264 to 972; rows of 44 without lines then give the indexes 6 to 22.
    const int from = visibleTop - visibleHeight;
    const int to = visibleTop + 2 * visibleHeight;
    // The rows overlapping [from, to): found by their tops, which only grow.
    const auto first =
        static_cast<int>(std::upper_bound(tops_.begin(), tops_.end() - 1, from) - tops_.begin()) -
        1;
    // The last entry of tops_ is the total height, not a row, so both searches stop before it.
    const auto end =
        static_cast<int>(std::lower_bound(tops_.begin(), tops_.end() - 1, to) - tops_.begin());
    // Near the top `from` is negative and the search yields -1.
    const int begin = std::max(first, 0);

    for (auto it = built_.begin(); it != built_.end();) {
        if (it->first < begin || it->first >= end) {
            // Dropped after the current event: a row may be inside its own callback.
            for (QWidget* widget :
                 {static_cast<QWidget*>(it->second.row), static_cast<QWidget*>(it->second.line)}) {
                if (widget) {
                    widget->hide();
                    widget->deleteLater();
                }
            }
            it = built_.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = begin; index < end; ++index) {
        if (built_.contains(index)) {
            continue;
        }
        Built& built = built_[index];
        built.row = make_(index);
        built.row->setParent(this);
        place(index, built);
        // A child added to a parent that is already visible stays hidden until it is shown.
        built.row->show();
    }
}

} // namespace kvip
