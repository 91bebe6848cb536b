#include "platform/SpinEdit.h"

#include <QLineEdit>
#include <QToolButton>

namespace platform {

namespace {
constexpr int kButtonWidth = 15;
constexpr int kMaxLength = 2;
} // namespace

SpinEdit::SpinEdit(int maxValue, QWidget* parent)
    : QWidget(parent)
    , editor_(new QLineEdit(this))
    , up_(new QToolButton(this))
    , down_(new QToolButton(this))
    , maxValue_(maxValue)
{
    editor_->setMaxLength(kMaxLength);
    editor_->setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(editor_);
    for (QToolButton* button : {up_, down_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(editor_, &QLineEdit::textChanged, this, &SpinEdit::OnChange);
}

QString SpinEdit::text() const { return editor_->text(); }

void SpinEdit::setText(const QString& text) { editor_->setText(text); }

void SpinEdit::resizeEvent(QResizeEvent*)
{
    const int editWidth = width() - kButtonWidth;
    const int half = height() / 2;
    editor_->setGeometry(0, 0, editWidth, height());
    up_->setGeometry(editWidth, 0, kButtonWidth, half);
    down_->setGeometry(editWidth, half, kButtonWidth, height() - half);
}

} // namespace platform
