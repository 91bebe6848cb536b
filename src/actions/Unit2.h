#pragma once

#include "platform/toolkit/Form.h"

class QLabel;
class QPushButton;

// The alarm message window: the user's text above a "Выключить" button,
// kept above other windows. Closing it in any way switches the alarm off.
class TForm2 : public platform::Form {
    Q_OBJECT
public:
    TForm2();

    QLabel* Label1;       // the alarm message
    QLabel* Image1;       // stop sign, left
    QLabel* Image2;       // stop sign, right
    QPushButton* Button1; // "Выключить": switch the alarm off

    void Button1Click();
    void FormClose();

signals:
    // The alarm is switched off: the window was closed in any way.
    void switchedOff();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
};

extern TForm2* Form2;
