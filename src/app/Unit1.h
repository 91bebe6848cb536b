#pragma once

#include "platform/Form.h"

#include <QFrame>

class QComboBox;
class QGroupBox;
class QPushButton;
class QSlider;
class QSessionManager;
class TRxClock;

namespace platform {
class CheckBox;
class RadioButton;
class SpinEdit;
} // namespace platform

// The main window: the clock strip, the arm and stay-on-top boxes and the
// settings panel. Its handlers live beside the subsystem each belongs to.
class TForm1 : public platform::Form {
    Q_OBJECT
public:
    TForm1();

    // Form definition, in declaration order.
    QFrame* Panel5;
    TRxClock* RxClock1;
    QPushButton* Button3;
    QFrame* Panel1;
    platform::CheckBox* CheckBox4;
    platform::CheckBox* CheckBox1;
    QFrame* Panel2;
    platform::RadioButton* RadioButton1;
    QFrame* Panel3;
    platform::SpinEdit* SpinEdit1;
    platform::SpinEdit* SpinEdit2;
    platform::SpinEdit* SpinEdit3;
    platform::RadioButton* RadioButton2;
    QFrame* Panel4;
    platform::SpinEdit* SpinEdit4;
    platform::SpinEdit* SpinEdit5;
    platform::SpinEdit* SpinEdit6;
    QGroupBox* GroupBox1;
    platform::CheckBox* CheckBox2;
    QComboBox* ComboBox1;
    QPushButton* Button1;
    QSlider* TrackBar1;
    QFrame* Bevel1;
    platform::CheckBox* CheckBox3;
    QPushButton* Button2;
    QPushButton* Button4;

    // View modes and stacking.
    void Button3Click();
    void N4Click();
    void CheckBox4Click();
    void CheckBox4KeyDown();
    bool isCompact() const;

    // Close confirmation: CanClose arrives true and stays true only on Yes.
    void FormCloseQuery(bool& CanClose);
    void N3Click();
    // A log-off or shut-down of the desktop session asks the same question.
    void sessionCloseQuery(QSessionManager& manager);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    bool closeAllowed();
    void connectHandlers();
    void enterFullView();
    void placeToggleButton();

    bool focusPlaced_ = false;
};

extern TForm1* Form1;
