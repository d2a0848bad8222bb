#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QFrame;
class QScrollArea;

namespace kvip {

// A column of rows of known heights, with or without lines between them, of which only the rows
// near the visible part of a scroll area exist as widgets: the others are made when scrolled to
// and dropped when scrolled away. So a list of ten thousand rows costs what a screenful costs.
class LazyRows : public QWidget {
    Q_OBJECT
public:
    enum class Lines { between, none };

    // `make` builds the row at an index; the row is given the width of the column and its own
    // entry of `heights`.
    LazyRows(std::vector<int> heights, std::function<QWidget*(int)> make,
             Lines lines = Lines::between);

    // Follows the scroll area whose widget holds this column.
    void follow(QScrollArea* area);
    // New heights for the same rows: the rows that exist keep their widgets and move.
    void setHeights(std::vector<int> heights);

    int count() const { return static_cast<int>(heights_.size()); }
    // The rows that exist now, by index.
    std::map<int, QWidget*> builtRows() const;
    // The top of a row in the column, separators included.
    int top(int index) const { return tops_[static_cast<std::size_t>(index)]; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Built {
        QPointer<QWidget> row;
        QPointer<QFrame> line; // none below the last row
    };
    // Makes the rows within a screenful of the visible part and drops those farther away.
    void buildNearVisible();
    void place(int index, Built& built);
    int totalHeight() const { return tops_.back(); }

    std::vector<int> heights_;
    std::vector<int> tops_; // one more than rows: the last is the total height
    std::function<QWidget*(int)> make_;
    QPointer<QScrollArea> area_;
    std::map<int, Built> built_;
    int separatorHeight_;
    bool lined_;
};

} // namespace kvip
