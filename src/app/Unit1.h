#pragma once

#include "platform/Form.h"

#include <QFrame>

class QAction;
class QComboBox;
class QMenu;
class QGroupBox;
class QPushButton;
class QSlider;
class QSessionManager;
class TRxClock;

namespace platform {
class CheckBox;
class ComboBox;
class RadioButton;
class RepeatTimer;
class TrayIcon;
class SpinEdit;
} // namespace platform

// The main window: the clock strip, the arm and stay-on-top boxes and the
// settings panel. Its handlers live beside the subsystem each belongs to.
class TForm1 : public platform::Form {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // Form definition, in declaration order.
    platform::RepeatTimer* Timer1;
    QMenu* PopupMenu1;
    platform::TrayIcon* RxTrayIcon1;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QAction* N4;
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
    platform::ComboBox* ComboBox1;
    QPushButton* Button1;
    QSlider* TrackBar1;
    QFrame* Bevel1;
    platform::CheckBox* CheckBox3;
    QPushButton* Button2;
    QPushButton* Button4;
    QAction* N5;
    QAction* N6;
    QAction* N7;

    // Shared by arming and the ring: whether the armed alarm rings, and the
    // seconds between rings.
    bool RingArmed = false;
    int RingDelay = 0;

    // Start-up filling of the time fields and ring settings.
    void FormCreate();
    // Alarm time entry: the two modes and the fields' wrap-and-carry rules.
    void RadioButton1Click();
    void RadioButton2Click();
    void SpinEdit1Change();
    void SpinEdit2Change();
    void SpinEdit3Change();
    void SpinEdit4Change();
    void SpinEdit5Change();
    void SpinEdit6Change();

    // Ring action.
    void CheckBox2Click();
    void CheckBox2KeyDown();
    void Button1Click();
    void TrackBar1Change();
    void Timer1Timer();

    // Message action.
    void CheckBox3Click();
    void CheckBox3KeyDown();
    void Button2Click();
    void Button4Click();

    // View modes and stacking.
    void Button3Click();
    void N4Click();
    void CheckBox4Click();
    void CheckBox4KeyDown();
    bool isCompact() const;

    // Tray presence: showing the program again.
    void RxTrayIcon1Click();
    void N1Click();

    // Arming, disarming and firing.
    void CheckBox1Click();
    void CheckBox1KeyDown();
    void RxClock1Alarm();

    // About window and help.
    void N5Click();
    void N7Click();

    // Close confirmation: CanClose arrives true and stays true only on Yes.
    void FormCloseQuery(bool& CanClose);
    void N3Click();
    // A log-off or shut-down of the desktop session asks the same question.
    void sessionCloseQuery(QSessionManager& manager);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    bool closeAllowed();
    void connectHandlers();
    void enterFullView();
    void placeToggleButton();

    void buildTray();
    void connectArming();
    void connectTimeEntry();
    void connectRingAction();
    void connectMessageAction();
    void arm();
    void disarm();

    bool focusPlaced_ = false;
    // A ring that falls due while an earlier ring's error box is open is
    // skipped, so boxes never pile up.
    bool ringErrorOpen_ = false;
};

extern TForm1* Form1;
