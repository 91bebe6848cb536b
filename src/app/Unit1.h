#pragma once

#include "alarm/TimeEntry.h"
#include "platform/toolkit/Form.h"

#include <QFrame>

class QAction;
class QComboBox;
class QMenu;
class QGroupBox;
class QPushButton;
class QSessionManager;
class Alarm;
class TForm2;
class TRxClock;

namespace platform {
class CheckBox;
class ComboBox;
class RadioButton;
class TrayIcon;
class SpinEdit;
class TrackBar;
} // namespace platform

// The main window: the clock strip, the arm and stay-on-top boxes and the
// settings panel. Its handlers live in one file for each subsystem of the
// window: Unit1Arming.cpp, Unit1TimeEntry.cpp, Unit1RingAction.cpp, ...
class TForm1 : public platform::Form {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // Form definition, in declaration order; the repeat timer Timer1 is the
    // alarm's.
    QMenu* PopupMenu1;                   // the tray icon's menu
    platform::TrayIcon* RxTrayIcon1;     // the notification-area icon
    QAction* N1;                         // "Открыть": show the window again
    QAction* N2;                         // separator above "Выход"
    QAction* N3;                         // "Выход": close, after the question
    QAction* N4;                         // "Настройка": show the full view
    QFrame* Panel5;                      // armed indicator: red idle, green armed
    TRxClock* RxClock1;                  // clock strip with the alarm time
    QPushButton* Button3;                // " < " / " > ": compact or full view
    QFrame* Panel1;                      // holds the two boxes below the strip
    platform::CheckBox* CheckBox4;       // "Поверх всех": stay on top
    platform::CheckBox* CheckBox1;       // "Включить звонибор": arm or disarm
    QFrame* Panel2;                      // settings, disabled while armed
    platform::RadioButton* RadioButton1; // "Время": ring at a time of day
    QFrame* Panel3;                      // time-of-day fields
    platform::SpinEdit* SpinEdit1;       // time of day: hours
    platform::SpinEdit* SpinEdit2;       // time of day: minutes
    platform::SpinEdit* SpinEdit3;       // time of day: seconds
    platform::RadioButton* RadioButton2; // "Звонибор": ring after an interval
    QFrame* Panel4;                      // interval fields
    platform::SpinEdit* SpinEdit4;       // interval: hours
    platform::SpinEdit* SpinEdit5;       // interval: minutes
    platform::SpinEdit* SpinEdit6;       // interval: seconds
    QGroupBox* GroupBox1;                // "Действие": what a fired alarm does
    platform::CheckBox* CheckBox2;       // "Звонок": ring on/off
    platform::ComboBox* ComboBox1;       // sound list, or a typed sound name
    QPushButton* Button1;                // ">>": play the chosen sound
    platform::TrackBar* TrackBar1;       // seconds between rings, 2 to 5
    QFrame* Bevel1;                      // line between the ring and message rows
    platform::CheckBox* CheckBox3;       // "Сообщение": message window on/off
    QPushButton* Button2;                // "Ввести": enter the message
    QPushButton* Button4;                // ">>": show the message window
    QAction* N5;                         // "О программе": the about window
    QAction* N6;                         // separator above "Справка"
    QAction* N7;                         // "Справка": open the help file

    // The alarm that the window arms, disarms and shows.
    Alarm& alarm() const { return *alarm_; }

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

    // Arming, disarming and firing; closing the alarm window disarms.
    void connectAlarmWindow(TForm2* alarmWindow);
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
    // The client area of the full view.
    static constexpr QSize kFullClientSize{200, 290};
    // The delay slider's hint, and its value to screen readers.
    static QString delayText(int seconds);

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
    TimeParts targetTime();
    void showArmed(bool armed, const QString& alarmText);

    Alarm* alarm_;
    TForm2* alarmWindow_ = nullptr;
    bool focusPlaced_ = false;
};

extern TForm1* Form1;
