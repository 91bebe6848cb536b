#pragma once

#include <QCheckBox>
#include <QFont>
#include <QRadioButton>

class QWidget;

namespace platform {

// The desktop's sans-serif at a given pixel height (the forms' 8, 10 and
// 12 point fonts at 96 dpi).
QFont sansFont(int pixelSize, bool bold = false);

// A check box whose click handler is its toggled() signal: it runs on every
// change of state, by the user or from code, and never when the state is
// written unchanged. KeyDown() runs on every key-down that reaches the focused
// box (auto-repeat included), before the box's own handling; Tab and the arrow
// keys are left to the window for moving the focus.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    CheckBox(const QString& caption, QWidget* parent);

signals:
    void KeyDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A radio button that is a tab stop exactly while it is selected. Its click
// handler runs only when it becomes selected.
class RadioButton : public QRadioButton {
    Q_OBJECT
public:
    RadioButton(const QString& caption, QWidget* parent);

signals:
    void Click();
};

// Keeps a top-level window above others, or releases it, in place: the
// window is not re-created, moved, resized, hidden or activated.
void setStaysOnTop(QWidget* window, bool onTop);

} // namespace platform
