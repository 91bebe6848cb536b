#pragma once

#include "platform/Form.h"

class QLabel;
class QPushButton;

// The alarm message window: the user's text above a "Выключить" button,
// kept above other windows. Closing it in any way unticks the arm box.
class TForm2 : public platform::Form {
    Q_OBJECT
public:
    static inline const QString kDefaultMessage = QStringLiteral("Время истекло!!!");

    TForm2();

    QLabel* Label1;
    QLabel* Image1;
    QLabel* Image2;
    QPushButton* Button1;

    void Button1Click();
    void FormClose();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
};

extern TForm2* Form2;
