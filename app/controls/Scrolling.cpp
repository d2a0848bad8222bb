#include "controls/Scrolling.hpp"

#include <QVBoxLayout>
#include <algorithm>

namespace kvip {

QScrollArea* scrolling(QWidget* content, int width, int maxHeight, int height) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->viewport()->setAutoFillBackground(false);

    // The document is as wide as the visible area and keeps short content at its top.
    auto* document = new QWidget;
    auto* layout = new QVBoxLayout(document);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    layout->addStretch(1);
    area->setWidget(document);
    // setWidget turns the document's background fill on; the group box behind shows through.
    document->setAutoFillBackground(false);
    area->setWidgetResizable(true);

    area->setFixedSize(width, std::min(maxHeight, std::max(height, 48)));
    return area;
}

} // namespace kvip
