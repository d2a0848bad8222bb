#include "controls/Group.hpp"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kvip {

namespace {

constexpr int groupInset = 14;
constexpr qreal groupRadius = 14;
constexpr qreal groupBorderWidth = 0.5;

// The rounded box behind a group of settings. Its colours are resolved from the palette when it
// is made and again on every palette or style change, so a light/dark switch recolours it.
class GroupView : public QWidget {
public:
    GroupView() { resolveColors(); }

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
            resolveColors();
            update();
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border_, groupBorderWidth));
        painter.setBrush(background_);
        const qreal half = groupBorderWidth / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), groupRadius,
                                groupRadius);
    }

private:
    void resolveColors() {
        background_ = palette().color(QPalette::Base);
        border_ = palette().color(QPalette::Mid);
        border_.setAlphaF(0.45f);
    }

    QColor background_;
    QColor border_;
};

} // namespace

QWidget* group(QWidget* content, int width) {
    auto* box = new GroupView;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(groupInset, groupInset, groupInset, groupInset);
    layout->addWidget(content);
    box->setFixedWidth(width);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

} // namespace kvip
