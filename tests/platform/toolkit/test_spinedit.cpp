#include "platform/toolkit/Convert.h"
#include "platform/toolkit/SpinEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace platform;

namespace {

// A spin field between two plain edits in a window, recording the text seen
// at each OnChange.
struct Field {
    QStringList changes; // first, so that it outlives the window being torn down
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    SpinEdit* edit;
    QLineEdit* after = new QLineEdit(&window);

    explicit Field(int maxValue, const QString& text = {})
        : edit(new SpinEdit(maxValue, &window))
    {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(edit);
        layout->addWidget(after);
        edit->setFixedSize(40, 26);
        edit->setText(text);
        QObject::connect(edit, &SpinEdit::OnChange, [this] { changes << edit->text(); });
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QToolButton* arrow(Qt::ArrowType type) const
    {
        for (QToolButton* button : edit->findChildren<QToolButton*>())
            if (button->arrowType() == type)
                return button;
        return nullptr;
    }

    QTimer* repeatTimer() const { return edit->findChild<QTimer*>(QStringLiteral("repeatTimer")); }
};

// One expiry of the repeat timer, without waiting for it.
bool expire(QTimer* timer)
{
    return QMetaObject::invokeMethod(timer, "timeout");
}

QString otherSeparator()
{
    return QLocale::system().decimalPoint() == u"." ? QStringLiteral(",") : QStringLiteral(".");
}

} // namespace

class TestSpinEdit : public QObject {
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void valueReading_data();
    void valueReading();
    void setValue_data();
    void setValue();
    void handlerWritesItsOwnField();
    void typing_data();
    void typing();
    void typedWrapNests();
    void clipboardShortcuts();
    void arrows_data();
    void arrows();
    void autoRepeat();
    void releaseOutsideEndsRepeat();
    void focus();
    void leaving_data();
    void leaving();
    void focusLentAway_data();
    void focusLentAway();
};

void TestSpinEdit::conversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    QTest::newRow("decimal") << "12" << true << 12;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("leading zeros") << "000000000000042" << true << 42;
    QTest::newRow("blank in front") << " 7" << true << 7;
    QTest::newRow("blanks in front") << "   7" << true << 7;
    QTest::newRow("plus") << "+5" << true << 5;
    QTest::newRow("minus") << "-5" << true << -5;
    QTest::newRow("minus zero") << "-0" << true << 0;
    QTest::newRow("dollar hex") << "$1F" << true << 31;
    QTest::newRow("dollar hex lower") << "$1f" << true << 31;
    QTest::newRow("0x hex") << "0x1f" << true << 31;
    QTest::newRow("0X hex") << "0X1F" << true << 31;
    QTest::newRow("negative hex") << "-$1F" << true << -31;
    QTest::newRow("signed 0x hex") << " +0x10" << true << 16;
    QTest::newRow("int max") << "2147483647" << true << 2147483647;
    QTest::newRow("int min") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("hex int max") << "$7FFFFFFF" << true << 2147483647;
    QTest::newRow("hex int min") << "-$80000000" << true << int(-2147483648LL);

    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blank only") << " " << false << 0;
    QTest::newRow("lone minus") << "-" << false << 0;
    QTest::newRow("lone plus") << "+" << false << 0;
    QTest::newRow("lone dollar") << "$" << false << 0;
    QTest::newRow("lone 0x") << "0x" << false << 0;
    QTest::newRow("signed lone 0x") << "-0x" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    QTest::newRow("decimal comma") << "1,5" << false << 0;
    QTest::newRow("letter behind") << "12a" << false << 0;
    QTest::newRow("letter") << "a" << false << 0;
    QTest::newRow("blank behind") << "7 " << false << 0;
    QTest::newRow("blank inside") << "1 2" << false << 0;
    QTest::newRow("tab in front") << "\t7" << false << 0;
    QTest::newRow("tab behind") << "7\t" << false << 0;
    QTest::newRow("blank after sign") << "- 5" << false << 0;
    QTest::newRow("two signs") << "+-5" << false << 0;
    QTest::newRow("sign after dollar") << "$-5" << false << 0;
    QTest::newRow("bad hex digit") << "$G" << false << 0;
    QTest::newRow("bad 0x digit") << "0x1G" << false << 0;
    QTest::newRow("hex letters without prefix") << "1F" << false << 0;
    QTest::newRow("x without zero") << "x1F" << false << 0;
    QTest::newRow("non-ASCII digit") << QStringLiteral("\u0663") << false << 0;
    QTest::newRow("above int max") << "2147483648" << false << 0;
    QTest::newRow("below int min") << "-2147483649" << false << 0;
    QTest::newRow("hex above int max") << "$80000000" << false << 0;
    QTest::newRow("hex all bits") << "$FFFFFFFF" << false << 0;
}

void TestSpinEdit::conversion()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);

    constexpr int untouched = 12345;
    int converted = untouched;
    QCOMPARE(tryStrToInt(text, converted), ok);
    QCOMPARE(converted, ok ? value : untouched);
}

void TestSpinEdit::valueReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("number") << "12" << 12;
    QTest::newRow("typed minus five, not clamped") << "-5" << -5;
    QTest::newRow("above max, not clamped") << "99" << 99;
    QTest::newRow("hex") << "$F" << 15;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("lone minus") << "-" << 0;
    QTest::newRow("decimal separator") << "1" + QLocale::system().decimalPoint() << 0;
}

void TestSpinEdit::valueReading()
{
    QFETCH(QString, text);
    QFETCH(int, value);

    Field f(60, text);
    QCOMPARE(f.edit->Value(), value);
    QCOMPARE(f.edit->text(), text);
}

void TestSpinEdit::setValue_data()
{
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("expected");

    QTest::newRow("in range") << 60 << "5" << 7 << "7";
    QTest::newRow("above max") << 60 << "5" << 75 << "60";
    QTest::newRow("the wrap value") << 24 << "23" << 24 << "24";
    QTest::newRow("below min") << 60 << "5" << -3 << "0";
    QTest::newRow("same text") << 60 << "5" << 5 << "5";
    QTest::newRow("clamped to the same text") << 24 << "24" << 99 << "24";
    QTest::newRow("leading zero dropped") << 60 << "05" << 5 << "5";
    QTest::newRow("over a non-number") << 60 << "-" << 0 << "0";
    QTest::newRow("over empty") << 60 << "" << 0 << "0";
}

void TestSpinEdit::setValue()
{
    QFETCH(int, maxValue);
    QFETCH(QString, start);
    QFETCH(int, written);
    QFETCH(QString, expected);

    Field f(maxValue, start);
    f.edit->editor()->setCursorPosition(0);
    f.edit->setValue(written);
    QCOMPARE(f.edit->text(), expected);
    QCOMPARE(f.changes, expected == start ? QStringList() : QStringList{expected});
    // An unchanged text is not even rewritten: the cursor stays put.
    if (expected == start)
        QCOMPARE(f.edit->editor()->cursorPosition(), 0);
}

void TestSpinEdit::handlerWritesItsOwnField()
{
    Field f(60, "5");
    QStringList log;
    QObject::connect(f.edit, &SpinEdit::OnChange, [&] {
        const QString seen = f.edit->text();
        log << "enter " + seen;
        if (f.edit->Value() > 59)
            f.edit->setValue(0);
        log << "leave " + seen;
    });

    f.edit->setValue(60);
    QCOMPARE(log, QStringList({"enter 60", "enter 0", "leave 0", "leave 60"}));
    QCOMPARE(f.edit->text(), "0");
}

void TestSpinEdit::typing_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    const QString point = QLocale::system().decimalPoint();
    QTest::newRow("digits") << ""
                            << "42"
                            << "42";
    QTest::newRow("minus") << ""
                           << "-5"
                           << "-5";
    QTest::newRow("plus") << ""
                          << "+"
                          << "+";
    QTest::newRow("decimal separator") << "1" << point << "1" + point;
    QTest::newRow("letter refused") << "1"
                                    << "a"
                                    << "1";
    QTest::newRow("blank refused") << "1"
                                   << " "
                                   << "1";
    QTest::newRow("dollar refused") << "1"
                                    << "$"
                                    << "1";
    QTest::newRow("other separator refused") << "1" << otherSeparator() << "1";
    QTest::newRow("refused between digits") << ""
                                            << "4x2"
                                            << "42";
    QTest::newRow("at most two characters") << ""
                                            << "123"
                                            << "12";
    QTest::newRow("backspace") << "12"
                               << "\b"
                               << "1";
    QTest::newRow("enter refused") << "1"
                                   << "\r"
                                   << "1";
}

void TestSpinEdit::typing()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    Field f(60, start);
    QVERIFY(f.show());
    f.edit->editor()->setFocus();
    QSignalSpy enter(f.edit->editor(), &QLineEdit::returnPressed);

    QTest::keyClicks(f.edit->editor(), typed);
    QCOMPARE(f.edit->text(), expected);
    QCOMPARE(enter.count(), 0);
    // One change per character that got in or out.
    QCOMPARE(f.changes.count(), qAbs(expected.size() - start.size()));
}

void TestSpinEdit::typedWrapNests()
{
    Field f(60);
    QObject::connect(f.edit, &SpinEdit::OnChange, [&] {
        if (f.edit->Value() > 59)
            f.edit->setValue(0);
    });
    QVERIFY(f.show());
    f.edit->editor()->setFocus();

    QTest::keyClicks(f.edit->editor(), "65");
    QCOMPARE(f.changes, QStringList({"6", "65", "0"}));
    QCOMPARE(f.edit->text(), "0");
}

void TestSpinEdit::clipboardShortcuts()
{
    Field f(60, "12");
    QVERIFY(f.show());
    QLineEdit* editor = f.edit->editor();
    editor->setFocus();

    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(f.edit->text(), "");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "7");
    QCOMPARE(f.changes, QStringList({"", "12", "7"}));
}

void TestSpinEdit::arrows_data()
{
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("up button") << 60 << "5"
                               << "up"
                               << "6";
    QTest::newRow("down button") << 60 << "5"
                                 << "down"
                                 << "4";
    QTest::newRow("up button at max") << 60 << "60"
                                      << "up"
                                      << "60";
    QTest::newRow("down button at 0") << 60 << "0"
                                      << "down"
                                      << "0";
    QTest::newRow("up button to the wrap value") << 24 << "23"
                                                 << "up"
                                                 << "24";
    QTest::newRow("up button from typed -5") << 60 << "-5"
                                             << "up"
                                             << "0";
    QTest::newRow("up button from a non-number") << 60 << "-"
                                                 << "up"
                                                 << "1";
    QTest::newRow("Up key") << 60 << "5"
                            << "Up key"
                            << "6";
    QTest::newRow("Up key at max") << 24 << "24"
                                   << "Up key"
                                   << "24";
    QTest::newRow("Down key") << 60 << "10"
                              << "Down key"
                              << "9";
    QTest::newRow("Down key at 0") << 60 << "0"
                                   << "Down key"
                                   << "0";
}

void TestSpinEdit::arrows()
{
    QFETCH(int, maxValue);
    QFETCH(QString, start);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    Field f(maxValue, start);
    if (input.endsWith("key")) {
        QTest::keyClick(f.edit->editor(), input == "Up key" ? Qt::Key_Up : Qt::Key_Down);
    } else {
        QToolButton* button = f.arrow(input == "up" ? Qt::UpArrow : Qt::DownArrow);
        QVERIFY(button);
        QTest::mousePress(button, Qt::LeftButton);
        QCOMPARE(f.edit->text(), start);
        QTest::mouseRelease(button, Qt::LeftButton);
    }
    QCOMPARE(f.edit->text(), expected);
    QCOMPARE(f.changes, expected == start ? QStringList() : QStringList{expected});
}

void TestSpinEdit::autoRepeat()
{
    Field f(60, "3");
    QToolButton* up = f.arrow(Qt::UpArrow);
    QTimer* timer = f.repeatTimer();
    QVERIFY(up && timer);

    QTest::mousePress(up, Qt::LeftButton);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 400);
    QVERIFY(expire(timer));
    QCOMPARE(f.edit->text(), "4");
    QCOMPARE(timer->interval(), 100);
    QVERIFY(expire(timer));
    QCOMPARE(f.edit->text(), "5");
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 100);
    QTest::mouseRelease(up, Qt::LeftButton);
    QVERIFY(!timer->isActive());
    QCOMPARE(f.changes, QStringList({"4", "5", "6"}));

    // The next hold waits the long delay again.
    QTest::mousePress(f.arrow(Qt::DownArrow), Qt::LeftButton);
    QCOMPARE(timer->interval(), 400);
    QVERIFY(expire(timer));
    QCOMPARE(f.edit->text(), "5");
}

void TestSpinEdit::releaseOutsideEndsRepeat()
{
    Field f(60, "3");
    QToolButton* up = f.arrow(Qt::UpArrow);
    QTimer* timer = f.repeatTimer();
    QVERIFY(up && timer);

    QTest::mousePress(up, Qt::LeftButton);
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(-20, -20));
    QVERIFY(!timer->isActive() || expire(timer));
    QVERIFY(!timer->isActive());
    QCOMPARE(f.edit->text(), "3");
    QVERIFY(f.changes.isEmpty());
}

void TestSpinEdit::focus()
{
    Field f(60, "3");
    QVERIFY(f.show());
    f.before->setFocus();
    QCOMPARE(QApplication::focusWidget(), f.before);

    // Tab skips the field.
    QTest::keyClick(f.before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.after);

    // An arrow click steps without taking the focus.
    QTest::mouseClick(f.arrow(Qt::UpArrow), Qt::LeftButton);
    QCOMPARE(f.edit->text(), "4");
    QCOMPARE(QApplication::focusWidget(), f.after);

    // A click in the text enters the field.
    QTest::mouseClick(f.edit->editor(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), f.edit->editor());
}

void TestSpinEdit::leaving_data()
{
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("typed -5") << 60 << "-5"
                              << "0";
    QTest::newRow("75 above max 60") << 60 << "75"
                                     << "60";
    QTest::newRow("25 above max 24") << 24 << "25"
                                     << "24";
    QTest::newRow("at max") << 24 << "24"
                            << "24";
    QTest::newRow("in range") << 60 << "30"
                              << "30";
    QTest::newRow("in range hex kept as typed") << 60 << "$F"
                                                << "$F";
    QTest::newRow("minus zero kept as typed") << 60 << "-0"
                                              << "-0";
    QTest::newRow("lone minus") << 60 << "-"
                                << "-";
    QTest::newRow("empty") << 60 << ""
                           << "";
    QTest::newRow("decimal separator")
        << 60 << "1" + QLocale::system().decimalPoint() << "1" + QLocale::system().decimalPoint();
}

void TestSpinEdit::leaving()
{
    QFETCH(int, maxValue);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    Field f(maxValue, text);
    QVERIFY(f.show());
    f.edit->editor()->setFocus();
    QCOMPARE(QApplication::focusWidget(), f.edit->editor());

    f.after->setFocus();
    QCOMPARE(f.edit->text(), expected);
    QCOMPARE(f.changes, expected == text ? QStringList() : QStringList{expected});
}

void TestSpinEdit::focusLentAway_data()
{
    QTest::addColumn<Qt::FocusReason>("reason");

    QTest::newRow("context menu") << Qt::PopupFocusReason;
    QTest::newRow("another window") << Qt::ActiveWindowFocusReason;
}

void TestSpinEdit::focusLentAway()
{
    QFETCH(Qt::FocusReason, reason);

    Field f(60, "-5");
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(f.edit->editor(), &out);
    QCOMPARE(f.edit->text(), "-5");

    // The same event for a real move of the focus leaves the field.
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(f.edit->editor(), &left);
    QCOMPARE(f.edit->text(), "0");
}

QTEST_MAIN(TestSpinEdit)
#include "test_spinedit.moc"
