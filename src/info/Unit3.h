#pragma once

#include "platform/toolkit/Form.h"

class QGroupBox;
class QLabel;
class QPushButton;

// The program's maker, as the about window shows them: short enough for the
// window's right column, about 100 pixels wide.
namespace about {
inline const QString kAuthor = QStringLiteral("Авторы Звонибора");
inline const QString kRightsHolder = QStringLiteral("© 2026 Авторы");
inline const QString kHomePage = QStringLiteral(ZVONIBOR_HOME_PAGE);
} // namespace about

// The about window.
class TFabout : public platform::Form {
    Q_OBJECT
public:
    TFabout();

    QLabel* Image1;       // the program's dial picture
    QPushButton* Button1; // "OK": close
    QGroupBox* GroupBox1; // "About": name, author, rights, home page
    QLabel* Label8;       // the home page, opened by a click

    void Label8Click();

private:
    void fitColumns(const QList<QLabel*>& left, const QList<QLabel*>& right);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TFabout* Fabout;
