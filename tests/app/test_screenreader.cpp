/*
 * Checks what assistive software gets from the program's three windows when it asks Qt's
 * accessibility interfaces for names, roles, texts, descriptions, values and actions. The small
 * helpers at the top turn a widget into its interface and read one property, so the tests compare
 * plain strings and numbers. QtTest runs init before and cleanup after each test function and each
 * data row, so a test starts from a newly built Program and reaches its widgets through the global
 * forms. Slots ending in _data fill the table for the slot of the same name, which fetches one row
 * per run. Expected texts are compared exactly, spaces included, except where one test trims a
 * name to see that something is left.
 */
#include "actions/Unit2.h"
#include "alarm/RxClock.h"
#include "app/ProgramFixture.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "info/Unit3.h"
#include "platform/desktop/LocalClock.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/BoxScript.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/SpinEdit.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest>
#include <optional>

using namespace platform;

namespace {

QAccessibleInterface* accessible(QWidget* widget)
{
    // Qt creates the interface on first request and keeps it in its own cache, so callers use the
    // pointer without deleting it.
    return QAccessible::queryAccessibleInterface(widget);
}

QString nameOf(QWidget* widget)
{
    return accessible(widget)->text(QAccessible::Name);
}

// What a screen reader reads of a static text by its text interface.
QString textOf(QWidget* widget)
{
    // A widget without a text interface yields a marker string, so the comparison fails with a
    // readable message instead of dereferencing null.
    QAccessibleTextInterface* text = accessible(widget)->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("(no text)");
}

QString descriptionOf(QWidget* widget)
{
    return accessible(widget)->text(QAccessible::Description);
}

QList<QWidget*> windows()
{
    // The globals are read at the moment of the call, so the list must be taken after init has run
    // and not kept from one test to the next.
    return {Form1, Form2, Fabout};
}

QAccessibleValueInterface* valueOf(SpinEdit* field)
{
    return accessible(field)->valueInterface();
}

// A time as the face writes it, with the user's separator.
QString faceReading(QString text)
{
    // The parameter is a copy, so the replacement leaves the caller's string alone. With a dot as
    // separator, "07:05:09" becomes "07.05.09"; expected values can thus be written with colons
    // whatever the locale.
    return text.replace(QLatin1Char(':'), platform::timeSeparator());
}

} // namespace

class TestScreenReader : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controlNamesAndRoles_data();
    void controlNamesAndRoles();
    void everyPartOfEveryWindowNamed();
    void clockReadsShownTime();
    void clockTextOnScreen();
    void hintsAreDescriptions();
    void spinFieldsAsValues();
    void messageReadAsShown_data();
    void messageReadAsShown();
    void armedByActionWhileFieldOutOfRange_data();
    void armedByActionWhileFieldOutOfRange();

private:
    // Held as an optional so that init can build it and cleanup can destroy it while the one test
    // object lives on through all tests.
    std::optional<Program> program_;
};

void TestScreenReader::init()
{
    // The title is set before the Program is built; the Form1 window row expects this same word as
    // the window's accessible name.
    Application::setTitle(QStringLiteral("Звонибор"));
    program_.emplace();
}

void TestScreenReader::cleanup()
{
    // QtTest calls cleanup after a failed test too, so a Program left armed or with edited fields
    // is destroyed before the next row starts.
    program_.reset();
}

void TestScreenReader::controlNamesAndRoles_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control"); // empty: the window itself
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");

    auto row = [](const char* window, const char* control, QAccessible::Role role, const QString& name) {
        // The row tag joins both names, as in "Form1.Button3", or "Form1." for the window itself.
        // The role is stored as int because the column is declared int, and QFETCH must ask for
        // the type the column was declared with.
        QTest::addRow("%s.%s", window, control)
            << QString::fromLatin1(window) << QString::fromLatin1(control) << int(role) << name;
    };
    using A = QAccessible;
    row("Form1", "", A::Window, QStringLiteral("Звонибор"));
    // A caption that is a sign reads as the button's hint.
    row("Form1", "Button3", A::PushButton, QStringLiteral("Скрыть"));
    // Panels hold controls and never read as windows of their own.
    row("Form1", "Panel5", A::Pane, QStringLiteral("Индикатор будильника"));
    // An empty expected name is a real check here: the panel must stay nameless. The test that
    // demands names for controls doesn't cover panes.
    row("Form1", "Panel1", A::Pane, QString());
    row("Form1", "CheckBox4", A::CheckBox, QStringLiteral("Поверх всех"));
    row("Form1", "CheckBox1", A::CheckBox, QStringLiteral("Включить звонибор"));
    row("Form1", "Panel2", A::Pane, QString());
    row("Form1", "RadioButton1", A::RadioButton, QStringLiteral("Время"));
    row("Form1", "RadioButton2", A::RadioButton, QStringLiteral("Звонибор"));
    row("Form1", "Panel3", A::Pane, QStringLiteral("Время"));
    row("Form1", "Panel4", A::Pane, QStringLiteral("Звонибор"));
    // The fields 1 to 3 and 4 to 6 carry the same three names, so a name alone doesn't tell them
    // apart; the rows find them by object name.
    row("Form1", "SpinEdit1", A::SpinBox, QStringLiteral("Часы"));
    row("Form1", "SpinEdit2", A::SpinBox, QStringLiteral("Минуты"));
    row("Form1", "SpinEdit3", A::SpinBox, QStringLiteral("Секунды"));
    row("Form1", "SpinEdit4", A::SpinBox, QStringLiteral("Часы"));
    row("Form1", "SpinEdit5", A::SpinBox, QStringLiteral("Минуты"));
    row("Form1", "SpinEdit6", A::SpinBox, QStringLiteral("Секунды"));
    // The spaces around the caption belong to the expected name, and the Bevel1 row repeats them
    // because it takes its name from this group.
    row("Form1", "GroupBox1", A::Grouping, QStringLiteral("  Действие  "));
    row("Form1", "CheckBox2", A::CheckBox, QStringLiteral("Звонок"));
    // On Linux a combo box is known by its text, as the desktop's own are.
    row("Form1", "ComboBox1", A::ComboBox, QStringLiteral("Alarm 1"));
    row("Form1", "Button1", A::PushButton, QStringLiteral("Прослушать"));
    row("Form1", "TrackBar1", A::Slider, QStringLiteral("Задержка"));
    row("Form1", "CheckBox3", A::CheckBox, QStringLiteral("Сообщение"));
    row("Form1", "Button2", A::PushButton, QStringLiteral("Ввести"));
    // Qt names what has no name of its own after the group around it.
    row("Form1", "Bevel1", A::Separator, QStringLiteral("  Действие  "));
    row("Form1", "Button4", A::PushButton, QStringLiteral("Просмотр"));

    // Each of the three windows has a role of its own: plain window, alert and dialog.
    row("Form2", "", A::AlertMessage, QStringLiteral("Будильник"));
    row("Form2", "Label1", A::StaticText, QStringLiteral("Время истекло!!!"));
    row("Form2", "Image1", A::Graphic, QStringLiteral("Стоп"));
    row("Form2", "Image2", A::Graphic, QStringLiteral("Стоп"));
    row("Form2", "Button1", A::PushButton, QStringLiteral("Выключить"));

    row("Fabout", "", A::Dialog, QStringLiteral("Звонибор - О программе"));
    row("Fabout", "Image1", A::Graphic, QStringLiteral("Логотип"));
    row("Fabout", "Button1", A::PushButton, QStringLiteral("OK"));
    row("Fabout", "GroupBox1", A::Grouping, QStringLiteral("   About   "));
    row("Fabout", "Label9", A::StaticText, QStringLiteral("Программа:"));
    row("Fabout", "Label10", A::StaticText, QStringLiteral("Звонибор v1.0"));
    row("Fabout", "Label1", A::StaticText, QStringLiteral("Автор:"));
    row("Fabout", "Label2", A::StaticText, about::kAuthor);
    row("Fabout", "Label3", A::StaticText, QStringLiteral("Авторские права:"));
    row("Fabout", "Label4", A::StaticText, about::kRightsHolder);
    row("Fabout", "Label7", A::StaticText, QStringLiteral("Домашняя страница:"));
    row("Fabout", "Label8", A::StaticText, about::kHomePage);
}

void TestScreenReader::controlNamesAndRoles()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);

    const auto all = windows();
    // The list is kept in a local because both iterators must come from the same container. The
    // window column must hold the object name of one of the three forms, since the iterator found
    // is dereferenced directly.
    QWidget* form
        = *std::find_if(all.begin(), all.end(), [&](QWidget* w) { return w->objectName() == window; });
    // findChild searches all levels below the form, so a control nested in panels or groups is
    // found by its object name alone.
    QWidget* widget = control.isEmpty() ? form : form->findChild<QWidget*>(control);
    // QVERIFY returns from the test on failure, so a misspelt control name ends the row here and
    // the null pointer isn't used below.
    QVERIFY(widget);
    QCOMPARE(int(accessible(widget)->role()), role);
    QCOMPARE(nameOf(widget), name);
}

void TestScreenReader::everyPartOfEveryWindowNamed()
{
    // What a user reads or operates, down to the editors and arrow buttons
    // inside the fields; panels and frames only hold them.
    const QSet<QAccessible::Role> controls{QAccessible::PushButton, QAccessible::CheckBox,
        QAccessible::RadioButton, QAccessible::SpinBox, QAccessible::Slider, QAccessible::ComboBox,
        QAccessible::List, QAccessible::EditableText, QAccessible::StaticText, QAccessible::Graphic};
    // Collects the widgets that were really examined, so the checks after the loops can show that
    // the search got as far as the nested ones.
    QSet<QWidget*> checked;
    for (QWidget* window : windows()) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            QAccessibleInterface* face = accessible(w);
            if (!controls.contains(face->role()))
                continue;
            checked << w;
            // Trimming makes a name of nothing but spaces count as missing. The message gives
            // object name, class and window, because inner parts may have no object name to
            // identify them.
            QVERIFY2(!face->text(QAccessible::Name).trimmed().isEmpty(),
                qPrintable(w->objectName() + QLatin1Char(' ') + QLatin1String(w->metaObject()->className())
                    + QLatin1String(" in ") + window->objectName()));
        }
    }
    // Without these three the loops would also pass if they had found nothing. They stand for an
    // editor inside a spin field, the line edit inside the combo box, and a label in another
    // window.
    QVERIFY(checked.contains(Form1->SpinEdit3->editor()));
    QVERIFY(checked.contains(Form1->ComboBox1->lineEdit()));
    QVERIFY(checked.contains(Form2->Label1));
}

void TestScreenReader::clockReadsShownTime()
{
    // The time is set before the clock face is built, and the first reading is compared without a
    // tick, so the face must take the current time on construction.
    program_->clock.set(at(0, 7, 5, 9));
    TRxClock rx(nullptr);
    QAccessibleInterface* face = accessible(&rx);
    QCOMPARE(face->role(), QAccessible::StaticText);
    QCOMPARE(face->text(QAccessible::Name), faceReading(QStringLiteral("07:05:09")));
    QCOMPARE(textOf(&rx), faceReading(QStringLiteral("07:05:09")));

    // The same interface reads the time anew at each question, as its name
    // and as its text.
    program_->clock.advanceMs(1000);
    // Moving the program's clock is followed by a tick before reading. The interface pointer
    // obtained at the start is reused, which shows that it doesn't hold on to the first text.
    rx.tick();
    QCOMPARE(face->text(QAccessible::Name), faceReading(QStringLiteral("07:05:10")));
    QCOMPARE(textOf(&rx), faceReading(QStringLiteral("07:05:10")));
    // A jump instead of a one-second step: hours, minutes and seconds all change at once.
    program_->clock.set(at(0, 8, 0, 0));
    rx.tick();
    QCOMPARE(face->text(QAccessible::Name), faceReading(QStringLiteral("08:00:00")));
    QCOMPARE(textOf(&rx), faceReading(QStringLiteral("08:00:00")));
}

// A screen reader that reviews the window finds each character of the
// clock's text on the screen, within the clock and in reading order, and
// the text as one run without attributes.
void TestScreenReader::clockTextOnScreen()
{
    // Away from the screen's corner, where the window's places would be the
    // screen's.
    Form1->move(150, 100);
    Form1->show();
    // Character rectangles are in screen coordinates, so the window has to be really on the screen
    // before they are compared with the widget's place.
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    TRxClock* clock = Form1->RxClock1;
    QAccessibleTextInterface* text = accessible(clock)->textInterface();
    QVERIFY(text);
    const QRect onScreen(clock->mapToGlobal(QPoint()), clock->size());
    // Tracks the right edge of the previous character. QRect::right() is left + width - 1, so
    // after a character at x 10 with width 8 the next may start at 17 or later; one shared pixel
    // column is accepted, a larger overlap or a step back is not.
    int right = onScreen.left();
    for (int offset = 0; offset < text->characterCount(); ++offset) {
        const QRect character = text->characterRect(offset);
        QVERIFY2(onScreen.contains(character) && character.left() >= right && !character.isEmpty(),
            qPrintable(QStringLiteral("character %1 at %2,%3 %4x%5")
                           .arg(offset)
                           .arg(character.x())
                           .arg(character.y())
                           .arg(character.width())
                           .arg(character.height())));
        right = character.right();
        // Goes the other way round: the point in the middle of a character's rectangle must lead
        // back to the same offset.
        QCOMPARE(text->offsetAtPoint(character.center()), offset);
    }
    // The offset just past the end has no rectangle: in a text of eight characters, 0 to 7 have
    // one and 8 gives an empty one. Likewise the clock's top left corner lies on no character and
    // gives -1.
    QCOMPARE(text->characterRect(text->characterCount()), QRect());
    QCOMPARE(text->offsetAtPoint(onScreen.topLeft()), -1);

    // Both start at -1, which is neither expected result, so the comparisons also prove that
    // attributes() wrote to them. The offset 3 is inside the text, yet the run reported must cover
    // it from 0 to the end.
    int start = -1;
    int end = -1;
    QCOMPARE(text->attributes(3, &start, &end), QString());
    QCOMPARE(start, 0);
    QCOMPARE(end, text->characterCount());
    QCOMPARE(text->selectionCount(), 0);
}

void TestScreenReader::hintsAreDescriptions()
{
    const QString alarm = QStringLiteral("Будильник на 10:20:30");
    Form1->CheckBox1->setChecked(true);
    QVERIFY(accessible(Form1->CheckBox1)->state().checked);
    QCOMPARE(descriptionOf(Form1->RxClock1), alarm);
    QCOMPARE(descriptionOf(Form1->Panel5), alarm);
    QCOMPARE(nameOf(Form1->Panel5), QStringLiteral("Индикатор будильника"));
    // The arm box shows no hint, but its state is heard with the alarm time.
    QCOMPARE(descriptionOf(Form1->CheckBox1), alarm);

    // Disarming must empty all three descriptions, so no old alarm time goes on being read.
    Form1->CheckBox1->setChecked(false);
    QVERIFY(!accessible(Form1->CheckBox1)->state().checked);
    QCOMPARE(descriptionOf(Form1->RxClock1), QString());
    QCOMPARE(descriptionOf(Form1->Panel5), QString());
    QCOMPARE(descriptionOf(Form1->CheckBox1), QString());

    // The slider's value is read in its hint's words, even before the
    // first move shows the hint.
    QAccessibleInterface* slider = accessible(Form1->TrackBar1);
    // This has to come before the value is changed: the description is still empty here, and
    // setting the value to 4 below fills it, while the name stays the same throughout.
    QCOMPARE(descriptionOf(Form1->TrackBar1), QString());
    QCOMPARE(slider->text(QAccessible::Value), QStringLiteral("Задержка 2 сек."));
    slider->valueInterface()->setCurrentValue(4);
    QCOMPARE(Form1->TrackBar1->value(), 4);
    QCOMPARE(slider->text(QAccessible::Value), QStringLiteral("Задержка 4 сек."));
    QCOMPARE(descriptionOf(Form1->TrackBar1), QStringLiteral("Задержка 4 сек."));
    QCOMPARE(nameOf(Form1->TrackBar1), QStringLiteral("Задержка"));
    QCOMPARE(slider->valueInterface()->maximumValue().toInt(), 5);

    // The button's name changes with its hint, from the "Скрыть" of the names table to
    // "Развернуть", and the description follows the same words.
    Form1->Button3Click();
    QCOMPARE(nameOf(Form1->Button3), QStringLiteral("Развернуть"));
    QCOMPARE(descriptionOf(Form1->Button3), QStringLiteral("Развернуть"));
}

void TestScreenReader::spinFieldsAsValues()
{
    SpinEdit* seconds = Form1->SpinEdit3;
    QCOMPARE(accessible(seconds->editor())->text(QAccessible::Name), QStringLiteral("Секунды"));
    // Each arrow names its field and the way it steps.
    QStringList arrows;
    // The comparison below depends on the order of the children: the increasing arrow has to come
    // before the decreasing one.
    for (QToolButton* arrow : seconds->findChildren<QToolButton*>())
        arrows << accessible(arrow)->text(QAccessible::Name);
    QCOMPARE(
        arrows, (QStringList{QStringLiteral("Секунды: увеличить"), QStringLiteral("Секунды: уменьшить")}));
    QCOMPARE(accessible(seconds)->text(QAccessible::Value), QStringLiteral("30"));
    QCOMPARE(valueOf(seconds)->currentValue().toInt(), 30);
    // The upper limits, 60 and 24, lie one above the last reading of a clock; the step below uses
    // that extra value to make the field wrap.
    QCOMPARE(valueOf(seconds)->minimumValue().toInt(), 0);
    QCOMPARE(valueOf(seconds)->maximumValue().toInt(), 60);
    QCOMPARE(valueOf(Form1->SpinEdit1)->maximumValue().toInt(), 24);

    // Set from a screen reader, the value wraps and carries as the arrows make it.
    valueOf(seconds)->setCurrentValue(60);
    // The fields start at 10:20:30. Setting the seconds to 60 wraps them to 0 and carries one into
    // the minutes, 20 to 21.
    QCOMPARE(seconds->Value(), 0);
    QCOMPARE(Form1->SpinEdit2->Value(), 21);

    // A disabled field, or one on the disabled panel while armed, refuses.
    valueOf(Form1->SpinEdit6)->setCurrentValue(5);
    // The field held 0 before, so 0 instead of 5 means the value was refused.
    QCOMPARE(Form1->SpinEdit6->Value(), 0);
    Form1->CheckBox1->setChecked(true);
    valueOf(seconds)->setCurrentValue(15);
    // The seconds are 0 from the wrap above, so an accepted value would show as 15.
    QCOMPARE(seconds->Value(), 0);
}

void TestScreenReader::messageReadAsShown_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("read");

    QTest::newRow("plain") << QStringLiteral("Время истекло!!!") << QStringLiteral("Время истекло!!!");
    QTest::newRow("mnemonic") << QStringLiteral("&Стоп") << QStringLiteral("Стоп");
    QTest::newRow("double ampersand") << QStringLiteral("Чай && кофе") << QStringLiteral("Чай & кофе");
    // Read from the left, the first two ampersands make one literal "&" and the third marks the
    // "b" as mnemonic and vanishes, which leaves "a&b".
    QTest::newRow("triple ampersand") << QStringLiteral("a&&&b") << QStringLiteral("a&b");
    QTest::newRow("ampersand last") << QStringLiteral("Конец&") << QStringLiteral("Конец");
    // A message of spaces must come through unchanged, neither trimmed nor replaced by some other
    // name.
    QTest::newRow("spaces only") << QStringLiteral("   ") << QStringLiteral("   ");
}

void TestScreenReader::messageReadAsShown()
{
    QFETCH(QString, message);
    QFETCH(QString, read);

    Form2->Label1->setText(message);
    // Name and text interface are separate ways to read a label, so both are compared with the
    // same expected string.
    QCOMPARE(nameOf(Form2->Label1), read);
    QCOMPARE(textOf(Form2->Label1), read);
}

void TestScreenReader::armedByActionWhileFieldOutOfRange_data()
{
    // QtTest stores plain string literals as QString, so the rows can stream them into the QString
    // columns. The armed times have no leading zeros, because the test builds its string from bare
    // numbers.
    QTest::addColumn<bool>("interval");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("armed");

    // The local time is 10:20:30; the interval fields hold 0:0:0.
    QTest::newRow("hours of the time") << false << "SpinEdit1"
                                       << "-5"
                                       << "0:20:30";
    // The negative entry becomes 0 and the other fields keep their values: 10:20:30 with -5
    // minutes arms 10:0:30.
    QTest::newRow("minutes of the time") << false << "SpinEdit2"
                                         << "-5"
                                         << "10:0:30";
    QTest::newRow("seconds of the time") << false << "SpinEdit3"
                                         << "-1"
                                         << "10:20:0";
    // In the interval rows the corrected field is 0 again, so the interval is 0:0:0 and the armed
    // time equals the local time, 10:20:30.
    QTest::newRow("hours of the interval") << true << "SpinEdit4"
                                           << "-5"
                                           << "10:20:30";
    QTest::newRow("minutes of the interval") << true << "SpinEdit5"
                                             << "-9"
                                             << "10:20:30";
    QTest::newRow("seconds of the interval") << true << "SpinEdit6"
                                             << "-1"
                                             << "10:20:30";
}

// A screen reader's action switches the arm box without moving the focus out
// of a field that still holds a number out of range: what is armed is the
// time that leaving the field shows.
void TestScreenReader::armedByActionWhileFieldOutOfRange()
{
    QFETCH(bool, interval);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, armed);

    // Declared before the action so that it is in place when the alarm is armed; its list of texts
    // is expected to stay empty.
    BoxScript boxes;
    Form1->show();
    Form1->activateWindow();
    // Keyboard focus exists only in an active window, so without this wait the focus check further
    // down could fail.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // Chosen before the field is focused, because the interval fields start disabled and a
    // disabled widget can't take the focus.
    if (interval)
        Form1->RadioButton2->click();
    auto* edit = Form1->findChild<SpinEdit*>(field);
    edit->setFocus();
    edit->setText(typed);
    // Confirms the starting point of the test: the number out of range is still in the field being
    // edited when the action comes.
    QVERIFY(edit->editor()->hasFocus());

    QAccessibleActionInterface* actions = accessible(Form1->CheckBox1)->actionInterface();
    QVERIFY(actions);
    actions->doAction(QAccessibleActionInterface::toggleAction());
    // Runs the event loop until the box is checked or the time limit passes, so the toggle may
    // take effect after doAction has returned.
    QTRY_VERIFY(Form1->CheckBox1->isChecked());

    QCOMPARE(boxes.texts(), QStringList());
    // The field itself must show the corrected number, not the typed one, so that what is seen
    // agrees with what is armed.
    QCOMPARE(edit->text(), QStringLiteral("0"));
    const QString alarm = QStringLiteral("Будильник на ") + armed;
    QCOMPARE(descriptionOf(Form1->RxClock1), alarm);
    const QString target = QStringLiteral("%1:%2:%3")
                               .arg(Form1->RxClock1->AlarmHour())
                               .arg(Form1->RxClock1->AlarmMinute())
                               .arg(Form1->RxClock1->AlarmSecond());
    // The description is only the spoken form; the hour, minute and second held by the clock are
    // compared as well, so the words and the real alarm time can't drift apart unnoticed.
    QCOMPARE(target, armed);
    QVERIFY(Form1->RxClock1->AlarmEnabled);
}

// Generates a main function with an application object and runs the slots. The moc output is
// included afterwards because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestScreenReader)
#include "test_screenreader.moc"
