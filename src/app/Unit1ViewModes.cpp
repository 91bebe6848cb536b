#include "app/Unit1.h"

#include "platform/toolkit/Controls.h"

#include <QCheckBox>
#include <QPushButton>

namespace {
constexpr int kCompactWidth = 130;
constexpr int kCompactHeight = 40;
constexpr int kToggleFromRight = 18;
constexpr int kBottomGap = 35;
} // namespace

bool TForm1::isCompact() const
{
    return height() <= kCompactHeight;
}

void TForm1::placeToggleButton()
{
    Button3->move(width() - kToggleFromRight, Button3->y());
}

void TForm1::enterFullView()
{
    setClientSize(kFullClientSize);
    Button3->setText(QStringLiteral(" < "));
    platform::setHint(Button3, QStringLiteral("Скрыть"));

    // Clamp against the primary display's full size; strict comparisons, so
    // an edge lying exactly on the display's edge stays.
    const QSize screen = platform::primaryScreenSize();
    const QRect outer = frameGeometry();
    if (screen.height() < outer.top() + outer.height())
        move(x(), screen.height() - outer.height() - kBottomGap);
    if (screen.width() < outer.left() + outer.width())
        move(screen.width() - outer.width(), y());
    placeToggleButton();
}

void TForm1::Button3Click()
{
    if (isCompact()) {
        enterFullView();
        return;
    }
    setClientSize({kCompactWidth, kCompactHeight});
    Button3->setText(QStringLiteral(" > "));
    platform::setHint(Button3, QStringLiteral("Развернуть"));
    placeToggleButton();
}

void TForm1::N4Click()
{
    N1Click();
    enterFullView();
}

void TForm1::CheckBox4Click()
{
    platform::setStaysOnTop(this, CheckBox4->isChecked());
}

void TForm1::CheckBox4KeyDown()
{
    CheckBox4Click();
}
