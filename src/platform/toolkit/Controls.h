#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <functional>

class QWidget;

namespace platform {

// The sans-serif that the forms were laid out for, at a given pixel height
// (their 8, 10 and 12 point fonts at 96 dpi): Liberation Sans, which has the
// widths of the usual Windows sans-serif, or else the desktop's own.
QFont sansFont(int pixelSize, bool bold = false);

// Fills a widget's background with a colour of its own.
void setBackground(QWidget* widget, const QColor& colour);

// Sets a control's hint, its tool tip. Screen readers get it as the control's
// description and are told when it changes.
void setHint(QWidget* control, const QString& hint);
// A name or description for screen readers alone, told them when it changes.
void setAccessibleName(QWidget* control, const QString& name);
void setAccessibleDescription(QWidget* control, const QString& description);
// The hint up to its first "|": what screen readers call a control that has
// no caption.
QString shortHint(const QWidget* control);

// A check box whose click handler is its toggled() signal: it runs on every
// change of state, by the user or from code, and never when the state is
// written unchanged. KeyDown() runs on every key-down that reaches the focused
// box (auto-repeat included), before the box's own handling; Tab and the arrow
// keys move the focus instead: Right and Down to the next control of the same
// parent in tab order, Left and Up to the one before, round the end.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    CheckBox(const QString& caption, QWidget* parent);

signals:
    void KeyDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A push button whose arrow keys move the focus as a check box's do, where
// Qt's would move it along the window's tab stops or onto a radio button,
// selecting it. A button whose caption is a sign, not a word, is named by
// its hint to screen readers; its hint is set after its caption.
class PushButton : public QPushButton {
    Q_OBJECT
public:
    PushButton(const QString& caption, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A panel or bevel that holds or separates controls, which screen readers
// see as a panel or a separator.
// WORKAROUND(Qt 6.4.2, unreported): Qt's bridge gives a QFrame the AT-SPI
// role of a whole window ("frame"), and a screen reader that takes it for one
// reviews no further than the frame. Can go: once the bridge maps a frame to
// a panel.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent);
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

// An editable combo box whose typing completes the text to the first item
// that begins with it, ignoring case, and selects the completed part so that
// further typing replaces it. Any other text is taken as typed.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    ComboBox(const QStringList& items, QWidget* parent);

    // The height of each entry of the drop-down list.
    void setItemHeight(int height);

protected:
    bool event(QEvent* event) override;

private:
    void complete(const QString& typed);

    QString before_;
};

// A horizontal slider that behaves as a track bar: a click anywhere in the
// band beside the thumb, as high as the thumb, pages towards the click; and
// Change() reports every movement and also what moves nothing: a click on
// the thumb, and a step or page key against an end stop.
class TrackBar : public QSlider {
    Q_OBJECT
public:
    TrackBar(int thumbLength, QWidget* parent);

    // What screen readers read as the value: the position in words, where
    // the number alone wouldn't say what it sets; the number by default.
    QString valueText() const;
    void setValueText(std::function<QString(int)> valueText);

signals:
    void Change();

private:
    std::function<QString(int)> valueText_;
};

} // namespace platform
