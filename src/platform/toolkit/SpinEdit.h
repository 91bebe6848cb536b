#pragma once

#include <QWidget>

class QLineEdit;
class QTimer;
class QToolButton;

namespace platform {

// A numeric field with up and down arrow buttons beside its text. The user
// may leave any short text in it; Value reads it as a whole number and
// setValue writes it clamped to MinValue..MaxValue.
class SpinEdit : public QWidget {
    Q_OBJECT
public:
    SpinEdit(int maxValue, QWidget* parent);

    // The text as a whole number; a text that is no number reads as
    // MinValue. Not clamped: a typed "-5" reads as -5.
    int Value() const;
    // Clamps, writes the decimal text and runs OnChange before returning,
    // unless the text stays the same.
    void setValue(int value);
    // What leaving the field does: a number out of range is written clamped,
    // running OnChange. Any other text stays.
    void clampText();
    int MinValue() const { return kMinValue; }
    int MaxValue() const { return maxValue_; }
    int Increment() const { return kIncrement; }

    QString text() const;
    void setText(const QString& text);
    QLineEdit* editor() const { return editor_; }

signals:
    // Every change of the text, by the user or from code.
    void OnChange();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kMinValue = 0;
    static constexpr int kIncrement = 1;

    int clamped(int value) const;
    void step(bool up);
    void nameArrows();
    bool keyPress(const QKeyEvent* event);
    void focusOut(Qt::FocusReason reason);
    void startRepeat(QToolButton* button);
    void repeat();

    QLineEdit* editor_;
    QToolButton* up_;
    QToolButton* down_;
    QTimer* repeatTimer_;
    QToolButton* held_ = nullptr;
    int maxValue_;
};

} // namespace platform
