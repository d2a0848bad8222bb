#pragma once

#include <QButtonGroup>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace kvip {

// A row of exclusive segments, each `segmentWidth` wide; exactly one is selected.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(const QStringList& labels, int segmentWidth, std::function<void(int)> onSelect,
                     QWidget* parent = nullptr);

    // Called with the new segment each time the user picks one.
    std::function<void(int)> onSelect;

    int selectedSegment() const { return group_.checkedId(); }
    void setSelectedSegment(int segment);
    int segmentCount() const { return static_cast<int>(group_.buttons().size()); }
    QAbstractButton* segment(int index) const { return group_.button(index); }

private:
    QButtonGroup group_;
};

} // namespace kvip
