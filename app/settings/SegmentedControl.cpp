/*
 * Lays checkable buttons side by side in an exclusive group, with each button's id equal to its
 * index. Clicks reach onSelect through the group, whereas setSelectedSegment() only changes the
 * checked button.
 */
#include "settings/SegmentedControl.hpp"

#include <QHBoxLayout>
#include <QPushButton>

namespace kvip {

SegmentedControl::SegmentedControl(const QStringList& labels, int segmentWidth,
                                   std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), onSelect(std::move(onSelect)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    group_.setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(labels[i], this);
        button->setCheckable(true);
        button->setFixedWidth(segmentWidth);
        button->setAutoDefault(false);
        group_.addButton(button, i);
        layout->addWidget(button);
    }
    // idClicked comes from clicks, not from setChecked(), so selecting in code cannot call back.
    // The member is read at each click and may be replaced or empty.
    connect(&group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (this->onSelect) {
            this->onSelect(id);
        }
    });
}

void SegmentedControl::setSelectedSegment(int segment) {
    // An index without a button keeps the current selection.
    if (auto* button = group_.button(segment)) {
        button->setChecked(true);
    }
}

} // namespace kvip
