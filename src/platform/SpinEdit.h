#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace platform {

// A numeric field with up and down arrow buttons beside its text.
class SpinEdit : public QWidget {
    Q_OBJECT
public:
    SpinEdit(int maxValue, QWidget* parent);

    QString text() const;
    void setText(const QString& text);
    int maxValue() const { return maxValue_; }
    QLineEdit* editor() const { return editor_; }

signals:
    // Every change of the text, by the user or from code.
    void OnChange();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* editor_;
    QToolButton* up_;
    QToolButton* down_;
    int maxValue_;
};

} // namespace platform
