/*
 * Drives the alarm settings form with simulated clicks and keys, then checks what the fields, the
 * alarm and the message window hold. A program with a preset clock is built before each test
 * function or data row and destroyed after it, so each starts from the same settings. Message
 * boxes are recorded by a BoxScript on the test's stack. Where a real modal window opens, a
 * zero-delay timer has to be queued before the call that opens it, because that call does not
 * return until the window closes.
 */
#include "actions/Unit2.h"
#include "alarm/Alarm.h"
#include "app/ProgramFixture.h"
#include "platform/desktop/Seams.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/BoxScript.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Modal.h"
#include "platform/toolkit/RepeatTimer.h"
#include "platform/toolkit/SpinEdit.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWindow>
#include <QtTest>
#include <optional>

using namespace platform;

namespace {

using Row = QList<int>; // hours, minutes, seconds

Row valuesOf(SpinEdit* h, SpinEdit* m, SpinEdit* s)
{
    return {h->Value(), m->Value(), s->Value()};
}

// Answers the next input box: types the text and presses OK, or cancels.
void answerInputBox(std::optional<QString> text, QString* shownDefault = nullptr, bool* allSelected = nullptr)
{
    // The timer fires inside the box's own event loop, so this has to be queued before the box
    // opens. Everything is captured by copy because the function has returned by then; the
    // variables behind the two pointers must still be alive.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QDialog*>(platform::currentModal());
        QVERIFY(box);
        auto* field = box->findChild<QLineEdit*>();
        // Both reads come before setText, which would replace the default and drop the selection.
        if (shownDefault)
            *shownDefault = field->text();
        if (allSelected)
            *allSelected = field->selectedText() == field->text();
        // No value means Cancel. An empty string is different: it is entered and confirmed with
        // OK.
        if (!text) {
            box->reject();
            return;
        }
        field->setText(*text);
        box->accept();
    });
}

} // namespace

// Qt Test runs each slot between init and cleanup, and does so once per row where a matching _data
// slot supplies rows.
class TestAlarmSetup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startUpFillsFields();
    void modesEnableTheirRowOnly();
    void wrapAndCarry_data();
    void wrapAndCarry();
    void ringControlsFollowRingBox();
    void delaySliderSetsDelayAndHint();
    void soundListCompletesTypedText();
    void previewPlaysOrReports_data();
    void previewPlaysOrReports();
    void previewOfFileSystemNotAnswering();
    void messageEntry_data();
    void messageEntry();
    void messageButtonsFollowMessageBox();
    void alarmWindow();
    void previewOfVisibleWindowIsRefused();

private:
    // Optional, so that init and cleanup can build and destroy the program while the test object
    // lives for the whole run.
    std::optional<Program> program_;
};

void TestAlarmSetup::init()
{
    // previewOfVisibleWindowIsRefused expects this title as the caption of its box.
    Application::setTitle(QStringLiteral("Звонибор"));
    // The last three numbers put the clock at 9:05:03, the time startUpFillsFields expects in the
    // upper row.
    program_.emplace(at(0, 9, 5, 3));
}

void TestAlarmSetup::cleanup()
{
    program_.reset();
}

void TestAlarmSetup::startUpFillsFields()
{
    QCOMPARE(valuesOf(Form1->SpinEdit1, Form1->SpinEdit2, Form1->SpinEdit3), Row({9, 5, 3}));
    // The text carries no leading zero: 9, not 09.
    QCOMPARE(Form1->SpinEdit1->text(), QStringLiteral("9"));
    QCOMPARE(valuesOf(Form1->SpinEdit4, Form1->SpinEdit5, Form1->SpinEdit6), Row({0, 0, 0}));
    QVERIFY(Form1->SpinEdit1->isEnabled());
    QVERIFY(!Form1->SpinEdit4->isEnabled());
    QCOMPARE(Form1->alarm().RingDelay(), 2);
    QVERIFY(!Form1->alarm().RingArmed());
    // The hint stays empty until the slider first reports, although the delay is already 2.
    QVERIFY(Form1->TrackBar1->toolTip().isEmpty());
    QVERIFY(!Form1->alarm().Timer1->Enabled());
    QCOMPARE(Form1->ComboBox1->currentText(), QStringLiteral("Alarm 1"));
}

void TestAlarmSetup::modesEnableTheirRowOnly()
{
    // One value in each row is changed first, to show that disabling a row keeps what was entered
    // in it.
    Form1->SpinEdit2->setValue(42);
    Form1->SpinEdit5->setValue(7);
    Form1->RadioButton2->setChecked(true);
    QVERIFY(!Form1->RadioButton1->isChecked());
    for (SpinEdit* field : {Form1->SpinEdit1, Form1->SpinEdit2, Form1->SpinEdit3})
        QVERIFY(!field->isEnabled());
    for (SpinEdit* field : {Form1->SpinEdit4, Form1->SpinEdit5, Form1->SpinEdit6})
        QVERIFY(field->isEnabled());
    Form1->RadioButton1->setChecked(true);
    QVERIFY(Form1->SpinEdit1->isEnabled() && !Form1->SpinEdit6->isEnabled());
    QCOMPARE(Form1->SpinEdit2->Value(), 42);
    QCOMPARE(Form1->SpinEdit5->Value(), 7);
}

void TestAlarmSetup::wrapAndCarry_data()
{
    QTest::addColumn<bool>("intervalRow");
    QTest::addColumn<Row>("start");
    QTest::addColumn<int>("field");       // 0 hours, 1 minutes, 2 seconds
    QTest::addColumn<QString>("written"); // "+1", "-1" (arrows) or a text typed over the field
    QTest::addColumn<Row>("expected");

    // Both rows of fields must obey the same rules, so the seven cases run twice, giving fourteen
    // data rows. The prefix keeps their names distinct.
    for (bool interval : {false, true}) {
        const char* row = interval ? "interval" : "time of day";
        // Seconds pass 59 and become 0, which takes minutes from 59 to 0, which takes hours from
        // 23 to 0. There is no day to carry into.
        QTest::addRow("%s: seconds up at 23:59:59 wraps all", row)
            << interval << Row{23, 59, 59} << 2 << "+1" << Row{0, 0, 0};
        QTest::addRow("%s: hours up at 23", row)
            << interval << Row{23, 10, 10} << 0 << "+1" << Row{0, 10, 10};
        QTest::addRow("%s: minutes up at 59 carries", row)
            << interval << Row{5, 59, 10} << 1 << "+1" << Row{6, 0, 10};
        // Going down does not borrow: 5:00:00 stays as it is instead of becoming 4:59:59.
        QTest::addRow("%s: down at 0 stays", row) << interval << Row{5, 0, 0} << 2 << "-1" << Row{5, 0, 0};
        // A typed value over the limit becomes 0 and carries one; the excess is lost. 75 seconds
        // at 5:30 give 5:31:00, not 5:31:15.
        QTest::addRow("%s: typed 75 seconds", row)
            << interval << Row{5, 30, 10} << 2 << "75" << Row{5, 31, 0};
        QTest::addRow("%s: typed 24 hours", row) << interval << Row{5, 30, 10} << 0 << "24" << Row{0, 30, 10};
        // 59 is the highest value that stays, so nothing carries.
        QTest::addRow("%s: typed 59 minutes", row)
            << interval << Row{5, 30, 10} << 1 << "59" << Row{5, 59, 10};
    }
}

void TestAlarmSetup::wrapAndCarry()
{
    QFETCH(bool, intervalRow);
    QFETCH(Row, start);
    QFETCH(int, field);
    QFETCH(QString, written);
    QFETCH(Row, expected);

    // After the swap below, row is the edited set and other is the set that must not change,
    // whichever mode is tested.
    SpinEdit* row[3] = {Form1->SpinEdit1, Form1->SpinEdit2, Form1->SpinEdit3};
    SpinEdit* other[3] = {Form1->SpinEdit4, Form1->SpinEdit5, Form1->SpinEdit6};
    if (intervalRow)
        std::swap(row, other);
    (intervalRow ? Form1->RadioButton2 : Form1->RadioButton1)->setChecked(true);
    // Taken after the mode switch and before any edit, so a carry that leaks into the other row
    // shows up at the end.
    const Row otherBefore = valuesOf(other[0], other[1], other[2]);
    for (int i = 0; i < 3; ++i)
        row[i]->setValue(start[i]);

    // As the user does it: an arrow button, or the whole text typed over.
    SpinEdit* target = row[field];
    // Just the sign is read: it picks the arrow, and one click is one step.
    if (written.startsWith(QLatin1Char('+')) || written.startsWith(QLatin1Char('-'))) {
        const Qt::ArrowType arrow = written.startsWith(QLatin1Char('+')) ? Qt::UpArrow : Qt::DownArrow;
        for (QToolButton* button : target->findChildren<QToolButton*>())
            if (button->arrowType() == arrow)
                QTest::mouseClick(button, Qt::LeftButton);
    } else {
        // With the old text selected, the first key replaces it. The keys arrive one by one, so
        // the field holds 7 before it holds 75.
        target->editor()->selectAll();
        QTest::keyClicks(target->editor(), written);
    }

    QCOMPARE(valuesOf(row[0], row[1], row[2]), expected);
    QCOMPARE(valuesOf(other[0], other[1], other[2]), otherBefore);
}

void TestAlarmSetup::ringControlsFollowRingBox()
{
    QWidget* ringControls[] = {Form1->ComboBox1, Form1->Button1, Form1->TrackBar1};
    // The box starts ticked, so it is cleared first; ticking it at once would change nothing and
    // prove nothing.
    Form1->CheckBox2->setChecked(false);
    for (QWidget* w : ringControls)
        QVERIFY(!w->isEnabled());
    Form1->CheckBox2->setChecked(true);
    for (QWidget* w : ringControls)
        QVERIFY(w->isEnabled());
    QCOMPARE(Form1->alarm().RingDelay(), 2);
}

void TestAlarmSetup::delaySliderSetsDelayAndHint()
{
    // A key against the end stop moves nothing, yet reports.
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->TrackBar1->setFocus();
    // The slider already stands at its minimum of 2, so its value cannot change. A hint tied to
    // value changes alone would still be empty here.
    QTest::keyClick(Form1->TrackBar1, Qt::Key_Left);
    QCOMPARE(Form1->TrackBar1->value(), 2);
    QCOMPARE(Form1->TrackBar1->toolTip(), QStringLiteral("Задержка 2 сек."));

    Form1->TrackBar1->setValue(4);
    QCOMPARE(Form1->alarm().RingDelay(), 4);
    QCOMPARE(Form1->TrackBar1->toolTip(), QStringLiteral("Задержка 4 сек."));

    // An arrow key jumps from one end to the other.
    Form1->TrackBar1->setValue(2);
    Form1->TrackBar1->setFocus();
    QTest::keyClick(Form1->TrackBar1, Qt::Key_Right);
    QCOMPARE(Form1->alarm().RingDelay(), 5);
    QTest::keyClick(Form1->TrackBar1, Qt::Key_Left);
    QCOMPARE(Form1->alarm().RingDelay(), 2);
    QCOMPARE(Form1->TrackBar1->toolTip(), QStringLiteral("Задержка 2 сек."));
}

void TestAlarmSetup::soundListCompletesTypedText()
{
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QComboBox* list = Form1->ComboBox1;
    list->setFocus();
    // Completion reacts to typed keys, so the text is entered key by key. The returned text
    // includes any completed tail.
    auto typeOver = [&](const QString& keys) {
        list->lineEdit()->clear();
        QTest::keyClicks(list->lineEdit(), keys);
        return list->currentText();
    };
    // The first matching entry wins, and its spelling replaces the typed one: "al" turns into "Al"
    // plus a selected "arm 1", which the next key overwrites.
    QCOMPARE(typeOver(QStringLiteral("al")), QStringLiteral("Alarm 1"));
    QCOMPARE(list->lineEdit()->selectedText(), QStringLiteral("arm 1"));
    // Up to "alarm " the completion still offers Alarm 1; the final 4 replaces the selected 1 and
    // matches another entry.
    QCOMPARE(typeOver(QStringLiteral("alarm 4")), QStringLiteral("Alarm 4"));
    // No entry matches, so the typed 9 stays. The capital A remains from the completion of the
    // earlier keys.
    QCOMPARE(typeOver(QStringLiteral("alarm 9")), QStringLiteral("Alarm 9"));
    // Deleting does not complete again.
    typeOver(QStringLiteral("al"));
    // The key removes the selected tail. If completion ran again here, the tail would return and
    // could never be deleted.
    QTest::keyClick(list->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(list->currentText(), QStringLiteral("Al"));
    // Names typed by hand are not added to the list.
    QCOMPARE(list->count(), 8);
}

void TestAlarmSetup::previewPlaysOrReports_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error"); // empty: plays
    // The expected texts hold the platform's own separator, as the messages do.
    const QString sep = QDir::separator();
    QTest::newRow("existing sound") << QStringLiteral("Alarm 1") << QString();
    QTest::newRow("typed name without a file")
        << QStringLiteral("Alarm 9") << QStringLiteral("Не найден файл сигнала - wav%1Alarm 9.wav!").arg(sep);
    // An empty name is not caught beforehand; it leads to a file called just ".wav", which is
    // reported as missing.
    QTest::newRow("empty name") << QString()
                                << QStringLiteral("Не найден файл сигнала - wav%1.wav!").arg(sep);
    QTest::newRow("folder named like the file")
        << QStringLiteral("Folder") << QStringLiteral("Не найден файл сигнала - wav%1Folder.wav!").arg(sep);
}

void TestAlarmSetup::previewPlaysOrReports()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    // A directory with a sound's name, relative to the working directory. mkpath also succeeds
    // when it already exists, so repeating this for each row does no harm.
    QDir().mkpath(QStringLiteral("wav/Folder.wav"));
    BoxScript boxes;
    Form1->ComboBox1->setCurrentText(name);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    Form1->Button1Click(); // twice: the player restarts the same sound

    if (error.isEmpty()) {
        QCOMPARE(program_->player.played,
            QStringList(2, QStringLiteral("wav%1Alarm 1.wav").arg(QDir::separator())));
        // A preview plays the file or nothing, never the tone of a ring.
        QCOMPARE(
            program_->player.ifUnplayable, QList<platform::IfUnplayable>(2, platform::IfUnplayable::Silence));
        QVERIFY(boxes.asked.isEmpty());
    } else {
        QVERIFY(program_->player.played.isEmpty());
        // One report for each of the two clicks: the first failure does not silence the second.
        QCOMPARE(boxes.texts(), QStringList(2, error));
        QCOMPARE(boxes.asked[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(boxes.asked[0].flags, MB_OK | MB_ICONERROR);
    }
    // A preview must leave the alarm alone: neither its timer nor its delay changes.
    QVERIFY(!Form1->alarm().Timer1->Enabled());
    QCOMPARE(Form1->alarm().RingDelay(), 2);
}

// A sound on a file system that does not answer (a hung network mount): the
// preview plays nothing and reports nothing, as for any file that cannot be
// played.
void TestAlarmSetup::previewOfFileSystemNotAnswering()
{
    // In force until the end of this function. The same sound name plays in previewPlaysOrReports,
    // so the silence here comes from the file system.
    HungFileSystem hung;
    BoxScript boxes;
    Form1->ComboBox1->setCurrentText(QStringLiteral("Alarm 1"));
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QVERIFY(program_->player.played.isEmpty());
    QVERIFY(boxes.asked.isEmpty());
}

void TestAlarmSetup::messageEntry_data()
{
    QTest::addColumn<std::optional<QString>>("typed"); // nullopt: Cancel
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("refused");

    // Each of these letters takes two bytes in UTF-8, so the row also shows that the limit counts
    // characters: 45 pass and 46 do not.
    const QString fortyFive = QString(45, QChar(u'ж'));
    QTest::newRow("45 Cyrillic letters") << std::optional<QString>(fortyFive) << fortyFive << false;
    // A refused text leaves the earlier message in place, unlike Cancel, which resets it to the
    // default.
    QTest::newRow("46 refused") << std::optional<QString>(fortyFive + u'ж') << QStringLiteral("Прежнее")
                                << true;
    QTest::newRow("empty gives the default")
        << std::optional<QString>(QString()) << QStringLiteral("Время истекло!!!") << false;
    QTest::newRow("cancel gives the default")
        << std::optional<QString>() << QStringLiteral("Время истекло!!!") << false;
    QTest::newRow("spaces are kept") << std::optional<QString>(QStringLiteral("   ")) << QStringLiteral("   ")
                                     << false;
}

void TestAlarmSetup::messageEntry()
{
    QFETCH(std::optional<QString>, typed);
    QFETCH(QString, message);
    QFETCH(bool, refused);

    BoxScript boxes;
    // A text that differs from the default, so that "kept" and "reset to the default" can be told
    // apart.
    Form2->Label1->setText(QStringLiteral("Прежнее"));
    QString shownDefault;
    bool allSelected = false;
    // Queued before the click, which returns after the box has closed.
    answerInputBox(typed, &shownDefault, &allSelected);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);

    // The box offers the fixed default, not the text the label holds at that moment.
    QCOMPARE(shownDefault, QStringLiteral("Время истекло!!!"));
    QVERIFY(allSelected);
    QCOMPARE(Form2->Label1->text(), message);
    QCOMPARE(boxes.texts(),
        refused ? QStringList{QStringLiteral("Сообщение должно быть короче 45 символов!")} : QStringList());
}

void TestAlarmSetup::messageButtonsFollowMessageBox()
{
    Form1->CheckBox3->setChecked(false);
    QVERIFY(!Form1->Button2->isEnabled() && !Form1->Button4->isEnabled());
    Form1->CheckBox3->setChecked(true);
    QVERIFY(Form1->Button2->isEnabled() && Form1->Button4->isEnabled());
}

void TestAlarmSetup::alarmWindow()
{
    QCOMPARE(Form2->Label1->text(), QStringLiteral("Время истекло!!!"));
    // The label is centred in the 500 pixel wide window: 70 + 360 + 70.
    QCOMPARE(Form2->Label1->geometry(), QRect(70, 10, 360, 20));
    QCOMPARE(Form2->Button1->text(), QStringLiteral("Выключить"));

    // Shown for an alarm: on top, and closing it unticks the arm box.
    Form1->CheckBox1->setChecked(true);
    Form2->showModeless();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    // The flag is read from the native window, which exists once the form has been shown.
    QVERIFY(Form2->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    // The offset moves the window off its first position, so showing it there again would fail the
    // comparison below.
    const QPoint place(Form2->pos() + QPoint(13, 17));
    Form2->move(place);
    // Closing just hides the form; the same object is shown again below.
    Form2->close();
    QVERIFY(Form2->isHidden());
    QVERIFY(!Form1->CheckBox1->isChecked());

    // Shown again where it was; the button closes it the same way.
    Form1->CheckBox1->setChecked(true);
    Form2->showModeless();
    QCOMPARE(Form2->pos(), place);
    QTest::mouseClick(Form2->Button1, Qt::LeftButton);
    QVERIFY(Form2->isHidden());
    QVERIFY(!Form1->CheckBox1->isChecked());
}

void TestAlarmSetup::previewOfVisibleWindowIsRefused()
{
    BoxScript boxes;
    Form2->showModeless();
    QTest::mouseClick(Form1->Button4, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Cannot make a visible window modal.")});
    QCOMPARE(boxes.asked[0].caption, QStringLiteral("Звонибор"));
    QVERIFY(Form2->isVisible());
    // The window has to be hidden before the second half, or Button4 would be refused again.
    Form2->hide();

    // From hidden the preview is modal and ends when the window closes.
    bool wasModal = false;
    // Runs inside the modal loop that Button4Click starts. Capturing by reference works because
    // Button4Click returns after this has closed the window.
    QTimer::singleShot(0, [&] {
        wasModal = platform::currentModal() == Form2;
        Form2->close();
    });
    Form1->Button4Click();
    QVERIFY(wasModal);
    QVERIFY(Form2->isHidden());
}

int main(int argc, char** argv)
{
    // Has to exist before any widget is created, so it is built once here while each test builds
    // its own program.
    Application app(argc, argv);
    TestAlarmSetup test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_alarmsetup.moc"
